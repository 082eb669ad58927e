// The tool's use of the host: module, files, current drawing, boundary.
#include "drawing.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "VarnoxArxBase.h"
#include "dxf/dxf_testing.h"

#ifndef VARNOX_MODULE_FILE_NAME
// The build may set these three names itself; the values here apply only when it does not.
// moduleCandidates joins them into the paths it tries.
#define VARNOX_MODULE_FILE_NAME "VarnoxArxBase.so"
#endif
#ifndef VARNOX_MODULE_BUILD_PATH
// Empty means that no build path is known, and moduleCandidates then leaves that place out.
#define VARNOX_MODULE_BUILD_PATH ""
#endif
#ifndef VARNOX_INSTALL_LIBDIR
// Taken relative to the folder above the program's: a program in /opt/x/bin looks in
// /opt/x/bin/../lib.
#define VARNOX_INSTALL_LIBDIR "lib"
#endif

namespace varnox {
namespace {

// A null pointer becomes an empty text, so the callers can pass on what the host gives them
// without testing it first.
std::string utf8(const ACHAR* s) { return CString(s ? s : L"").toUtf8(); }
std::string statusText(Acad::ErrorStatus es) { return utf8(acadErrorStatusText(es)); }

// stat follows symbolic links, so a link to a module counts as the module, while a folder of that
// name does not.
bool fileExists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Finds the program's own folder through Linux's /proc. readlink adds no terminating zero, so the
// string is built from the length it returns. Any failure gives an empty text, and
// moduleCandidates then skips the places next to the program.
std::string executableDir() {
  char buf[4096];
  ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return std::string();
  std::string exe(buf, static_cast<size_t>(n));
  size_t slash = exe.rfind('/');
  return slash == std::string::npos ? std::string() : exe.substr(0, slash);
}

// "out.dxf" gives ".", "/out.dxf" gives "/" and "a/b.dxf" gives "a", so the answer is never empty
// for outputWritable to test.
std::string parentDir(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// Fills out from an open polyline entity; false with the reason when it
// cannot be a boundary.
bool checkBoundary(AcDbEntity* ent, AcDbDatabase* db, Boundary& out, std::string& error) {
  // These fields are filled before any test, so out holds them even when the entity is refused.
  // The vertices are left to countVertices.
  out.id = ent->objectId();
  out.handle = handleText(out.id);
  ACHAR* layer = ent->layer();
  out.layer = utf8(layer);
  // layer() hands over a string that the caller must free, so it is copied into out first.
  acutDelString(layer);
  std::string what = "boundary " + out.handle;
  bool closed = false;
  if (AcDbPolyline* lw = AcDbPolyline::cast(ent)) {
    out.kind = "LWPOLYLINE";
    closed = lw->isClosed();
  } else if (AcDb2dPolyline* p2 = AcDb2dPolyline::cast(ent)) {
    out.kind = "POLYLINE";
    closed = p2->isClosed();
  } else if (AcDb3dPolyline* p3 = AcDb3dPolyline::cast(ent)) {
    out.kind = "POLYLINE";
    closed = p3->isClosed();
  } else {
    // Climbs to the nearest class with a DXF name, so that the message can name the kind the way a
    // DXF file does.
    const AcRxClass* c = ent->isA();
    while (c && (!c->dxfName() || !*c->dxfName())) c = c->myParent();
    error = what + " is not a polyline but a " + (c ? utf8(c->dxfName()) : std::string("?")) +
            "; the boundary must be a closed polyline";
    return false;
  }
  if (!closed) {
    error = what + " is a polyline that is not closed";
    return false;
  }
  AcDbBlockTable* bt = nullptr;
  // Stays null if the block table cannot be opened; the owner test below then refuses the entity
  // rather than letting it through.
  AcDbObjectId modelSpace;
  if (db->getBlockTable(bt, AcDb::kForRead) == Acad::eOk) {
    bt->getAt(ACDB_MODEL_SPACE, modelSpace);
    bt->close();
  }
  // A handle can name a polyline inside a block definition or on a paper space layout, and those
  // are turned away here. From boundaryByLayer this test passes, since it walks model space only.
  if (ent->ownerId() != modelSpace) {
    error = what + " is not in model space";
    return false;
  }
  return true;
}

// Counts the vertices after the entity is closed again (the library opens
// it itself).
bool countVertices(Boundary& out, std::string& error) {
  AcGePoint3dArray pts;
  ArxPolyline::Arx_TakeAllPLinePtArr(out.id, pts);
  out.vertices = pts.length();
  // Two vertices can make a closed polyline when its segments are arcs, but their chords enclose
  // no area to choose entities by.
  if (out.vertices < 3) {
    error = "boundary " + out.handle + " has " + std::to_string(out.vertices) +
            " vertices; a boundary needs at least 3";
    return false;
  }
  return true;
}

}  // namespace

std::string handleText(AcDbObjectId id) {
  // A handle has at most 16 hexadecimal digits, so 32 characters leave room for the terminating
  // zero.
  ACHAR buf[32] = {0};
  id.handle().getIntoAsciiBuffer(buf, 32);
  return utf8(buf);
}

// An explicit path or a non-empty VARNOX_MODULE is the only candidate, with the explicit path
// first. Otherwise the order is: beside the program, in the library folder next to the program's
// own, then the build path.
std::vector<std::string> moduleCandidates(const std::string& explicitPath) {
  if (!explicitPath.empty()) return {explicitPath};
  const char* env = std::getenv("VARNOX_MODULE");
  if (env && *env) return {env};
  std::vector<std::string> out;
  std::string dir = executableDir();
  if (!dir.empty()) {
    out.push_back(dir + "/" VARNOX_MODULE_FILE_NAME);
    out.push_back(dir + "/../" VARNOX_INSTALL_LIBDIR "/" VARNOX_MODULE_FILE_NAME);
  }
  if (*VARNOX_MODULE_BUILD_PATH) out.push_back(VARNOX_MODULE_BUILD_PATH);
  return out;
}

// Tries the candidates in turn and answers the first path that loads. A path the user chose is
// final: its failure is reported at once with the loader's reason. For the default places the
// search goes on, and the error lists each one with why it failed. An empty answer means failure.
std::string loadLibraryModule(const std::string& explicitPath, std::string& error) {
  std::vector<std::string> candidates = moduleCandidates(explicitPath);
  bool overridden = candidates.size() == 1 && (!explicitPath.empty() || std::getenv("VARNOX_MODULE"));
  AcRxDynamicLinker* linker = AcRxDynamicLinker::cast(acrxSysRegistry()->at(ACRX_DYNAMIC_LINKER));
  if (!linker) {
    error = "the host has no module loader";
    return std::string();
  }
  std::string tried;
  for (const std::string& path : candidates) {
    // A chosen path skips this test, so that its error comes from the loader itself instead of a
    // bare "not there".
    if (!overridden && !fileExists(path)) {
      tried += "\n  " + path + " (not there)";
      continue;
    }
    if (linker->loadModule(CString::fromUtf8(path), false)) return path;
    std::string why = utf8(linker->lastError());
    if (overridden) {
      error = "cannot load the library module " + path + (why.empty() ? "" : ": " + why);
      return std::string();
    }
    tried += "\n  " + path + (why.empty() ? "" : " (" + why + ")");
  }
  error = "cannot find the library module; give it with --module PATH or VARNOX_MODULE. Tried:" + tried;
  return std::string();
}

// The caller owns the drawing it gets; null means failure, with the reason in error. warnings and
// cutShort are reset first, so they never carry over from an earlier read. A file that ends inside
// a section is still returned, with cutShort set, and the caller decides whether to use it.
AcDbDatabase* readDrawing(const std::string& path, std::string& error, std::vector<std::string>& warnings,
                          bool& cutShort, bool sayKept) {
  warnings.clear();
  cutShort = false;
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) {
    error = "cannot read " + path + ": " + std::strerror(errno);
    return nullptr;
  }
  // stat succeeds on a folder too, so it needs a message of its own before the reader is started.
  if (S_ISDIR(st.st_mode)) {
    error = "cannot read " + path + ": it is a folder";
    return nullptr;
  }
  // Made without default contents, as ObjectARX wants for a database that readDwgFile is going to
  // fill.
  auto* db = new AcDbDatabase(false, true);
  Acad::ErrorStatus es = db->readDwgFile(CString::fromUtf8(path));
  const vxhost::DxfReport& report = vxhost::lastDxfReport();
  if (es != Acad::eOk) {
    // A file that could not be opened is told apart from one that was opened but not understood;
    // the second lists all the reader's errors, one a line.
    if (es == Acad::eFileNotFound || es == Acad::eFileAccessErr) {
      error = "cannot read " + (report.errors.empty() ? path + ": " + statusText(es) : report.errors.front());
    } else {
      error = path + " is not a readable DXF drawing (" + statusText(es) + ")";
      for (const std::string& e : report.errors) error += "\n  " + e;
    }
    delete db;
    return nullptr;
  }
  warnings = report.warnings;
  cutShort = report.endsInsideSection;
  // What the drawing holds of kinds this host has no class for: kept and
  // written back, said as information.
  if (sayKept && !report.keptWithoutClass.empty()) {
    // Each kind is followed by its number, so two kinds read like "KIND1 2, KIND2 5".
    std::string list;
    for (const auto& k : report.keptWithoutClass)
      list += (list.empty() ? "" : ", ") + k.first + " " + std::to_string(k.second);
    std::fprintf(stderr, "varnox: %s: kept as read, without a class of this host: %s\n", path.c_str(),
                 list.c_str());
  }
  return db;
}

// Compares device and inode, so links and different spellings of one path are recognized. If
// either path cannot be examined the answer is false, which is the usual case for an output that
// does not exist yet.
bool sameFile(const std::string& a, const std::string& b) {
  struct stat sa {
  }, sb{};
  if (::stat(a.c_str(), &sa) != 0 || ::stat(b.c_str(), &sb) != 0) return false;
  return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

// Answers each off or frozen layer that has entities in the boundary's area, with their number.
// The selection passes over hidden layers, so they are all shown for a moment, the area is
// selected as for the clip, and the layers are put back. Entities are matched to layers only after
// that.
std::vector<std::pair<std::string, int>> hiddenInArea(AcDbDatabase* db, AcDbObjectId boundary) {
  std::vector<std::pair<std::string, int>> out;
  // The off and frozen layers, and what each was.
  struct Hidden {
    AcDbObjectId id;
    std::string name;
    bool off, frozen;
    int count;
  };
  // The flags are saved per layer, because a layer may be frozen without being off and each must
  // get back exactly what it had.
  std::vector<Hidden> hidden;
  AcDbLayerTable* lt = nullptr;
  if (db->getLayerTable(lt, AcDb::kForRead) != Acad::eOk) return out;
  AcDbLayerTableIterator* it = nullptr;
  lt->newIterator(it);
  for (; it && !it->done(); it->step()) {
    AcDbLayerTableRecord* rec = nullptr;
    if (it->getRecord(rec, AcDb::kForRead) != Acad::eOk) continue;
    if (rec->isOff() || rec->isFrozen()) {
      const ACHAR* name = nullptr;
      rec->getName(name);
      hidden.push_back({rec->objectId(), utf8(name), rec->isOff(), rec->isFrozen(), 0});
    }
    rec->close();
  }
  delete it;
  lt->close();
  // Without hidden layers nothing is changed or selected at all.
  if (hidden.empty()) return out;
  // show(true) clears both flags on every layer in the list, and show(false) writes back the saved
  // ones. A layer that was frozen but not off thus goes from (false, true) to (false, false) and
  // back.
  auto show = [&](bool on) {
    for (const Hidden& h : hidden) {
      AcDbLayerTableRecord* rec = nullptr;
      if (acdbOpenObject(rec, h.id, AcDb::kForWrite) != Acad::eOk) continue;
      rec->setIsOff(on ? false : h.off);
      rec->setIsFrozen(on ? false : h.frozen);
      rec->close();
    }
  };
  show(true);
  AcGePoint3dArray pts;
  ArxPolyline::Arx_TakeAllPLinePtArr(boundary, pts);
  // The vertices come in world coordinates, while the selection takes its polygon in the user
  // coordinate system.
  for (int i = 0; i < pts.length(); ++i) pts[i] = ArxTransClass::Arx_WcsToUcsPoint(pts[i]);
  AcDbObjectIdArray ids;
  ArxSelectEntity::Arx_SelectEntOfPointArr(pts, ids);
  // Must run before the function returns, or the clip would take in entities that the user had
  // hidden. No return stands between the two calls of show.
  show(false);
  for (const AcDbObjectId& id : ids) {
    // The boundary may lie on a hidden layer itself, but it is not something to be clipped.
    if (id == boundary) continue;
    AcDbEntity* ent = nullptr;
    if (acdbOpenAcDbEntity(ent, id, AcDb::kForRead) != Acad::eOk) continue;
    const AcDbObjectId layer = ent->layerId();
    ent->close();
    for (Hidden& h : hidden)
      if (h.id == layer) ++h.count;
  }
  // Hidden layers with nothing in the area are dropped, so an empty answer means there is nothing
  // to warn about.
  for (const Hidden& h : hidden)
    if (h.count > 0) out.emplace_back(h.name, h.count);
  return out;
}

bool hasArcSegments(AcDbObjectId boundary) {
  AcGePoint3dArray pts;
  AcGeDoubleArray bulges;
  ArxPolyline::Arx_TakeAllPLinePtArr(boundary, pts, bulges);
  // A bulge of 0 is a straight segment; any other value is an arc, its sign giving the direction.
  for (double b : bulges)
    if (b != 0.0) return true;
  return false;
}

// After this call the document has the drawing, so a caller must not delete it.
void makeCurrentDrawing(AcDbDatabase* db) {
  // The working database first: the document's old drawing is destroyed
  // next and nothing may keep pointing at it.
  acdbHostApplicationServices()->setWorkingDatabase(db);
  curDoc()->vxReplaceDatabase(db);
}

bool boundaryByHandle(AcDbDatabase* db, const std::string& hex, Boundary& out, std::string& error) {
  AcDbObjectId id;
  CString wide = CString::fromUtf8(hex);
  // The false asks for no new id when the handle is unknown. An erased object still has its id, so
  // it is tested for separately and reported as missing too.
  if (db->getAcDbObjectId(id, false, AcDbHandle(wide.GetString())) != Acad::eOk || id.isErased()) {
    error = "no object with handle " + hex + " in the drawing";
    return false;
  }
  AcDbObject* obj = nullptr;
  Acad::ErrorStatus es = acdbOpenObject(obj, id, AcDb::kForRead);
  if (es != Acad::eOk) {
    error = "cannot open the object with handle " + hex + ": " + statusText(es);
    return false;
  }
  AcDbEntity* ent = AcDbEntity::cast(obj);
  // The result is kept in ok instead of returned, so that the one close below serves both
  // branches. The vertices are counted only after it.
  bool ok;
  if (!ent) {
    const AcRxClass* c = obj->isA();
    error = "handle " + hex + " names an object of class " + (c ? utf8(c->name()) : std::string("?")) +
            ", not an entity; the boundary must be a closed polyline";
    ok = false;
  } else {
    ok = checkBoundary(ent, db, out, error);
  }
  obj->close();
  return ok && countVertices(out, error);
}

// Succeeds only if the layer holds exactly one closed polyline in model space. The whole space is
// walked even after a match, because a second one makes the choice ambiguous and must be reported.
bool boundaryByLayer(AcDbDatabase* db, const std::string& layer, Boundary& out, std::string& error) {
  CString name = CString::fromUtf8(layer);
  AcDbLayerTable* lt = nullptr;
  AcDbObjectId layerId;
  if (db->getLayerTable(lt, AcDb::kForRead) == Acad::eOk) {
    // The result is not looked at: a name that is not found leaves layerId null, which is tested
    // next.
    lt->getAt(name, layerId);
    lt->close();
  }
  if (layerId.isNull()) {
    error = "the drawing has no layer \"" + layer + "\"";
    return false;
  }
  AcDbBlockTable* bt = nullptr;
  AcDbBlockTableRecord* ms = nullptr;
  if (db->getBlockTable(bt, AcDb::kForRead) != Acad::eOk) {
    error = "the drawing has no block table";
    return false;
  }
  // ms stays null when model space cannot be opened. The block table can be closed right away, as
  // the record is open on its own.
  bt->getAt(ACDB_MODEL_SPACE, ms, AcDb::kForRead);
  bt->close();
  if (!ms) {
    error = "the drawing has no model space";
    return false;
  }
  std::vector<Boundary> found;
  int open = 0;
  AcDbBlockTableRecordIterator* it = nullptr;
  ms->newIterator(it);
  for (; it && !it->done(); it->step()) {
    AcDbEntity* ent = nullptr;
    if (it->getEntity(ent, AcDb::kForRead) != Acad::eOk) continue;
    if (ent->layerId() == layerId) {
      bool isPolyline = AcDbPolyline::cast(ent) || AcDb2dPolyline::cast(ent) || AcDb3dPolyline::cast(ent);
      // A fresh Boundary for each polyline, so that nothing from a refused one is left in the
      // result. Since the walk covers model space, a refusal by checkBoundary means an open
      // polyline, and its own message is dropped in favour of the count.
      Boundary b;
      std::string why;
      if (isPolyline && checkBoundary(ent, db, b, why))
        found.push_back(b);
      else if (isPolyline)
        ++open;
    }
    // Reached for entities on other layers as well, as each one was opened by the iterator.
    ent->close();
  }
  delete it;
  ms->close();
  if (found.empty()) {
    error = "no closed polyline on layer \"" + layer + "\"";
    if (open > 0)
      error += " (it holds " + std::to_string(open) + " open polyline" + (open > 1 ? "s" : "") + ")";
    return false;
  }
  if (found.size() > 1) {
    error = "layer \"" + layer + "\" holds " + std::to_string(found.size()) + " closed polylines (handles";
    // At most ten handles are listed: with 12 closed polylines the message gives the number 12,
    // ten handles and "...".
    for (size_t i = 0; i < found.size() && i < 10; ++i) error += " " + found[i].handle;
    if (found.size() > 10) error += " ...";
    error += "); pick one with --boundary HANDLE";
    return false;
  }
  // Found while the entities were open; countVertices can open the polyline now that model space
  // and its entities are closed.
  out = found.front();
  return countVertices(out, error);
}

// Finds the plain reasons why a later write would fail, without creating or changing anything. It
// is an early answer only, so writeDrawing still reports its own errors.
bool outputWritable(const std::string& path, std::string& error) {
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
    error = "cannot write " + path + ": it is a folder";
    return false;
  }
  // What is tested is the folder that holds the file, so a file that does not exist yet passes
  // when its folder can be written to.
  std::string dir = parentDir(path);
  if (::stat(dir.c_str(), &st) != 0) {
    error = "cannot write " + path + ": " + std::strerror(errno);
    return false;
  }
  if (!S_ISDIR(st.st_mode)) {
    error = "cannot write " + path + ": " + dir + " is not a folder";
    return false;
  }
  if (::access(dir.c_str(), W_OK) != 0) {
    error = "cannot write " + path + ": " + std::strerror(errno);
    return false;
  }
  return true;
}

// Saves any database, whether the current one or the one writeEntities has just made. The first
// error of the writer's report is preferred, and the status text is used when the report has none.
bool writeDrawing(AcDbDatabase* db, const std::string& path, std::string& error) {
  Acad::ErrorStatus es = db->saveAs(CString::fromUtf8(path));
  if (es == Acad::eOk) return true;
  const vxhost::DxfReport& report = vxhost::lastDxfReport();
  error = "cannot write " + (report.errors.empty() ? path + ": " + statusText(es) : report.errors.front());
  return false;
}

bool writeEntities(AcDbDatabase* db, const AcDbObjectIdArray& ids, const std::string& path,
                   std::string& error) {
  AcDbDatabase* out = nullptr;
  // An empty list does not go to wblock; a new drawing with default contents is written instead,
  // so the user still gets a valid file.
  if (ids.isEmpty()) {
    out = new AcDbDatabase(true, true);
  } else {
    // wblock copies the entities together with what they refer to, such as layers and blocks, into
    // a new database, and leaves db as it is.
    Acad::ErrorStatus es = db->wblock(out, ids, db->insbase());
    if (es != Acad::eOk) {
      error = "cannot copy the clipped entities into a new drawing: " + statusText(es);
      return false;
    }
  }
  bool ok = writeDrawing(out, path, error);
  // The new database was never made current, so it is freed here whether or not the write
  // succeeded.
  delete out;
  return ok;
}

}  // namespace varnox
