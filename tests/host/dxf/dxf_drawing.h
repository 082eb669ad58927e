// A drawing with something of everything the files carry, shared by the
// round-trip and the peer tests.
#pragma once

#include <tuple>

#include "db/blockref.h"
#include "db/curves.h"
#include "db/other_entities.h"
#include "db/polylines.h"
#include "db/texts.h"
#include "dxf_test_util.h"

namespace dxftest {

// Fills a database with symbol table records, header variables, entities and dictionary objects,
// and hands back the ids of one layer, one line and one circle. Those three are what later steps
// reopen or point at, through hatch, xrecord, group and draw order. The small helpers each open a
// container, add one object, close both and return its id, so callers keep ids rather than
// pointers. Order matters: a record comes before whatever refers to it, and a container must be
// closed before a helper opens it again. Failed expectations are recorded but don't stop the
// build.
struct EveryKind {
  AcDbObjectId walls, line, circle;
};

// The getter passed in decides Table, so one body serves layers, linetypes, styles and the rest.
// Ownership of rec passes to the table once add succeeds, and since rec is closed here the caller
// must not use its pointer afterwards. The id stays null if add fails.
template <typename Table, typename Record>
AcDbObjectId addRecord(AcDbDatabase* db, Acad::ErrorStatus (AcDbDatabase::*get)(Table*&, AcDb::OpenMode),
                       Record* rec, const ACHAR* name) {
  Table* t = nullptr;
  EXPECT_EQ((db->*get)(t, AcDb::kForWrite), Acad::eOk);
  rec->setName(name);
  AcDbObjectId id;
  EXPECT_EQ(t->add(id, rec), Acad::eOk);
  rec->close();
  t->close();
  return id;
}

// Yields a null id when the block table can't be opened; appendTo then reports it as a failed
// expectation on opening the block.
inline AcDbObjectId modelSpace(AcDbDatabase* db) {
  AcDbBlockTable* bt = nullptr;
  AcDbObjectId id;
  if (db->getBlockTable(bt, AcDb::kForRead) == Acad::eOk) {
    bt->getAt(ACDB_MODEL_SPACE, id);
    bt->close();
  }
  return id;
}

// Opens the block for write, so the block must not be open elsewhere at the time. The entity is
// closed too: set its properties before the call, or reopen it by the returned id as is done for
// the line and the block reference.
inline AcDbObjectId appendTo(AcDbObjectId blockId, AcDbEntity* ent) {
  AcDbBlockTableRecord* b = nullptr;
  EXPECT_EQ(acdbOpenObject(b, blockId, AcDb::kForWrite), Acad::eOk);
  AcDbObjectId id;
  EXPECT_EQ(b->appendAcDbEntity(id, ent), Acad::eOk);
  b->close();
  ent->close();
  return id;
}

// Builds the drawing in db (the working database).
inline EveryKind buildEveryKind(AcDbDatabase* db) {
  EveryKind k;
  // Captures by reference, so the ids stored in k inside the body are the ones returned at the
  // end.
  [&] {
    ElePoint::desc();
    // The application name has to be registered before setXData further down can attach data under
    // it.
    acdbRegApp(L"VXAPP");
    auto* dashed = new AcDbLinetypeTableRecord();
    dashed->setComments(L"Dashed __ __");
    // The pattern length is the sum of the absolute dash lengths, 0.5 + 0.25 = 0.75. A positive
    // length is drawn and a negative one is a gap, and the count must be set before the lengths
    // can be indexed.
    dashed->setPatternLength(0.75);
    dashed->setNumDashes(2);
    dashed->setDashLengthAt(0, 0.5);
    dashed->setDashLengthAt(1, -0.25);
    AcDbObjectId dashedId = addRecord(db, &AcDbDatabase::getLinetypeTable, dashed, L"Dashed");
    auto* walls = new AcDbLayerTableRecord();
    AcCmColor green;
    green.setColorIndex(3);
    walls->setColor(green);
    // Off here, but locked only at the very end, because the line on this layer still has to be
    // opened for write.
    walls->setIsOff(true);
    walls->setLinetypeObjectId(dashedId);
    k.walls = addRecord(db, &AcDbDatabase::getLayerTable, walls, L"墙体 Walls");
    auto* frozen = new AcDbLayerTableRecord();
    AcCmColor rgb;
    // A true colour, unlike the indexed colour of the layer above, so both ways of storing a
    // colour occur.
    rgb.setRGB(10, 200, 30);
    frozen->setColor(rgb);
    frozen->setIsFrozen(true);
    frozen->setLineWeight(AcDb::kLnWt050);
    frozen->setIsPlottable(false);
    addRecord(db, &AcDbDatabase::getLayerTable, frozen, L"Frozen");
    auto* style = new AcDbTextStyleTableRecord();
    style->setTextSize(2.5);
    style->setXScale(0.8);
    style->setObliquingAngle(0.25);
    style->setFileName(L"simhei.ttf");
    style->setBigFontFileName(L"gbcbig.shx");
    addRecord(db, &AcDbDatabase::getTextStyleTable, style, L"仿宋 Std");
    auto* ucs = new AcDbUCSTableRecord();
    // The axes are the world axes turned 90 degrees about Z: X points along world Y, Y along
    // negative world X, and their cross product is still (0, 0, 1). The current UCS set below
    // repeats these same values and must stay in step with them, as it is named after this record.
    ucs->setOrigin(AcGePoint3d(1, 2, 3));
    ucs->setXAxis(AcGeVector3d(0, 1, 0));
    ucs->setYAxis(AcGeVector3d(-1, 0, 0));
    AcDbObjectId ucsId = addRecord(db, &AcDbDatabase::getUCSTable, ucs, L"U1");
    auto* view = new AcDbViewTableRecord();
    view->setCenterPoint(AcGePoint2d(10, 20));
    view->setHeight(30);
    view->setWidth(40.5);
    view->setViewDirection(AcGeVector3d(0, 0, 1));
    view->setTarget(AcGePoint3d(1, 1, 0));
    view->setFrontClipEnabled(true);
    addRecord(db, &AcDbDatabase::getViewTable, view, L"V1");
    addRecord(db, &AcDbDatabase::getDimStyleTable, new AcDbDimStyleTableRecord(), L"DS2");
    {
      AcDbViewportTable* vt = nullptr;
      EXPECT_EQ(db->getViewportTable(vt, AcDb::kForRead), Acad::eOk);
      AcDbViewportTableRecord* active = nullptr;
      // The record stays open for write after its table is closed. If there is no active viewport
      // the pointer remains null and the settings are skipped without a failure.
      vt->getAt(L"*Active", active, AcDb::kForWrite);
      vt->close();
      if (active) {
        active->setCenterPoint(AcGePoint2d(5, 6));
        active->setHeight(50);
        active->setWidth(80);
        active->close();
      }
    }
    db->setInsbase(AcGePoint3d(1, 2, 3));
    db->setLtscale(2.0);
    db->setPdmode(3);
    db->setPdsize(0.5);
    db->setTextsize(3.5);
    EXPECT_EQ(db->setUcs(AcGePoint3d(1, 2, 3), AcGeVector3d(0, 1, 0), AcGeVector3d(-1, 0, 0)), Acad::eOk);
    db->setUcsname(ucsId);

    // Entities of every kind the host has.
    auto* line = new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(0.1, 1.0 / 3.0, 1e-17));
    line->setLayer(L"墙体 Walls", true, true);
    k.line = appendTo(modelSpace(db), line);
    auto* pt = new AcDbPoint(AcGePoint3d(5, 5, 0));
    pt->setThickness(2);
    pt->setNormal(AcGeVector3d(0, 1, 0));
    AcCmColor red;
    red.setColorIndex(1);
    pt->setColor(red);
    pt->setLineWeight(AcDb::kLnWt030);
    pt->setLinetypeScale(0.5);
    appendTo(modelSpace(db), pt);
    k.circle = appendTo(modelSpace(db), new AcDbCircle(AcGePoint3d(1, 1, 0), AcGeVector3d::kZAxis, 2.5));
    appendTo(modelSpace(db), new AcDbArc(AcGePoint3d(2, 2, 0), 3.0, 0.5, 2.5));
    auto* lw = new AcDbPolyline();
    // A bulge is the tangent of a quarter of the arc's angle. Here 0.5 gives an arc of about 106
    // degrees, 0 a straight side, and -1 a clockwise semicircle on the closing segment from (10,
    // 10) back to (0, 0).
    lw->addVertexAt(0, AcGePoint2d(0, 0), 0.5);
    lw->addVertexAt(1, AcGePoint2d(10, 0), 0.0);
    lw->addVertexAt(2, AcGePoint2d(10, 10), -1.0);
    lw->setClosed(true);
    appendTo(modelSpace(db), lw);
    auto* p2 = new AcDb2dPolyline();
    for (int i = 0; i < 3; ++i) {
      auto* v = new AcDb2dVertex();
      v->setPosition(AcGePoint3d(i, i * i, 0));
      p2->appendVertex(v);
      v->close();
    }
    appendTo(modelSpace(db), p2);
    AcGePoint3dArray pts3;
    pts3.append(AcGePoint3d(0, 0, 0));
    pts3.append(AcGePoint3d(1, 2, 3));
    pts3.append(AcGePoint3d(4, 5, 6));
    appendTo(modelSpace(db), new AcDb3dPolyline(AcDb::k3dSimplePoly, pts3));
    auto* e1 = new ElePoint();
    e1->setPosition(AcGePoint3d(7, 8, 9));
    e1->origin = 12.5;
    e1->textHandle = CString(k.line.handle().value() ? L"" : L"");
    // The line has a handle only because it was appended earlier. A 64-bit handle takes at most 16
    // hex digits, so 32 characters leave ample room for the terminator.
    ACHAR hbuf[32];
    k.line.handle().getIntoAsciiBuffer(hbuf, 32);
    e1->textHandle = hbuf;
    appendTo(modelSpace(db), e1);
    auto* e2 = new ElePoint();
    e2->design = -3.25;
    appendTo(modelSpace(db), e2);
    auto* pp = new AcDbPoint(AcGePoint3d(9, 9, 0));
    AcDbBlockTable* bt = nullptr;
    // Open for write because a block is added. Both the table and the new block are closed before
    // anything is appended, since appendTo opens the block record itself.
    EXPECT_EQ(db->getBlockTable(bt, AcDb::kForWrite), Acad::eOk);
    AcDbObjectId paper;
    bt->getAt(ACDB_PAPER_SPACE, paper);
    auto* blk = new AcDbBlockTableRecord();
    blk->setName(L"BLK 块");
    blk->setOrigin(AcGePoint3d(1, 0, 0));
    blk->setComments(L"a block");
    AcDbObjectId blkId;
    EXPECT_EQ(bt->add(blkId, blk), Acad::eOk);
    blk->close();
    bt->close();
    appendTo(paper, pp);
    appendTo(blkId, new AcDbCircle(AcGePoint3d(0, 0, 0), AcGeVector3d::kZAxis, 1.0));

    // Curves, texts, a block with an attribute definition and a reference
    // to it with an attribute, a solid.
    auto* ray = new AcDbRay();
    ray->setBasePoint(AcGePoint3d(1, 1, 0));
    // Already of unit length: 0.36 + 0.64 = 1.
    ray->setUnitDir(AcGeVector3d(0.6, 0.8, 0));
    appendTo(modelSpace(db), ray);
    auto* xl = new AcDbXline();
    xl->setBasePoint(AcGePoint3d(-1, 0, 0));
    xl->setUnitDir(AcGeVector3d(0, 1, 0));
    appendTo(modelSpace(db), xl);
    appendTo(modelSpace(db),
             new AcDbEllipse(AcGePoint3d(3, 3, 0), AcGeVector3d::kZAxis, AcGeVector3d(2, 0, 0), 0.5));
    AcGePoint3dArray fit;
    fit.append(AcGePoint3d(0, 0, 0));
    fit.append(AcGePoint3d(2, 3, 0));
    fit.append(AcGePoint3d(5, 1, 0));
    fit.append(AcGePoint3d(7, 4, 0));
    appendTo(modelSpace(db), new AcDbSpline(fit));
    appendTo(modelSpace(db),
             new AcDbText(AcGePoint3d(0, -5, 0), L"中文 文字 Text", AcDbObjectId::kNull, 2.5, 0.3));
    auto* mt = new AcDbMText();
    mt->setLocation(AcGePoint3d(0, -10, 0));
    // The doubled backslash leaves \P in the string, the MText code for a new paragraph.
    mt->setContents(L"第一行\\P second line");
    mt->setTextHeight(3.0);
    mt->setWidth(40.0);
    appendTo(modelSpace(db), mt);
    // The corners of a solid run in a zigzag, with the third opposite the first along one side.
    // This order gives a unit square; going round the outline would give a bow tie.
    appendTo(modelSpace(db), new AcDbSolid(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 0, 0), AcGePoint3d(0, 1, 0),
                                           AcGePoint3d(1, 1, 0)));
    // A pattern hatch with a polyline loop and an edge loop of every edge
    // kind, a solid one associated with the circle, and a region with a
    // hole bounded by arcs.
    {
      auto* h = new AcDbHatch();
      h->setPatternScale(2.0);
      h->setPatternAngle(0.25);
      h->setPattern(AcDbHatch::kPreDefined, L"ANSI33");
      AcGePoint2dArray pts;
      AcGeDoubleArray bulges;
      // Naming the tuple on the first element lets the others be plain braces. The bulge of 0.4
      // belongs to the side from (40, 0) to (40, 10) and pushes it outwards by 0.4 * 5 = 2, to x =
      // 42.
      for (auto [x, y, b] :
           {std::tuple{30.0, 0.0, 0.0}, {40.0, 0.0, 0.4}, {40.0, 10.0, 0.0}, {30.0, 10.0, 0.0}}) {
        pts.append(AcGePoint2d(x, y));
        bulges.append(b);
      }
      h->appendLoop(AcDbHatch::kExternal, pts, bulges);
      AcGeDoubleArray knots;
      // Three control points at degree 2 need 3 + 2 + 1 = 6 knots. Tripled end knots make the
      // curve start and end exactly on the first and last control points.
      for (double v : {0.0, 0.0, 0.0, 1.0, 1.0, 1.0}) knots.append(v);
      AcGePoint2dArray ctrl;
      ctrl.append(AcGePoint2d(36, 6));
      ctrl.append(AcGePoint2d(34, 8));
      ctrl.append(AcGePoint2d(32, 6));
      // Each edge must start where the one before it ends. The chain runs (32, 2), (36, 2), (36,
      // 4), (37, 5), (37, 5.5), (36, 6), (32, 6), and the last arc returns to (32, 2). Moving one
      // curve means moving its neighbours too.
      AcGeLineSeg2d s1(AcGePoint2d(32, 2), AcGePoint2d(36, 2));
      AcGeCircArc2d a1(AcGePoint2d(36, 3), 1.0, 1.5 * M_PI, 2.5 * M_PI);
      AcGeEllipArc2d el1(AcGePoint2d(36, 5), AcGeVector2d::kXAxis, AcGeVector2d::kYAxis, 1.0, 1.0,
                         -0.5 * M_PI, 0.0);
      AcGeLineSeg2d s2(AcGePoint2d(37, 5), AcGePoint2d(37, 5.5));
      AcGeLineSeg2d s3(AcGePoint2d(37, 5.5), AcGePoint2d(36, 6));
      AcGeNurbCurve2d sp(2, knots, ctrl);
      AcGeCircArc2d a2(AcGePoint2d(32, 4), 2.0, 0.5 * M_PI, 1.5 * M_PI);
      AcGeVoidPointerArray edges;
      AcGeIntArray types;
      // The two arrays run in parallel, each type describing the curve at the same index. The
      // pointers refer to the local curves above, which live until the end of this block.
      for (auto [c, t] : std::initializer_list<std::pair<AcGeCurve2d*, int>>{{&s1, AcDbHatch::kLine},
                                                                             {&a1, AcDbHatch::kCirArc},
                                                                             {&el1, AcDbHatch::kEllArc},
                                                                             {&s2, AcDbHatch::kLine},
                                                                             {&s3, AcDbHatch::kLine},
                                                                             {&sp, AcDbHatch::kSpline},
                                                                             {&a2, AcDbHatch::kCirArc}}) {
        edges.append(c);
        types.append(t);
      }
      h->appendLoop(AcDbHatch::kDefault, edges, types);
      h->appendSeedPoint(AcGePoint2d(31, 1));
      EXPECT_EQ(h->evaluateHatch(), Acad::eOk);
      appendTo(modelSpace(db), h);
      auto* solid = new AcDbHatch();
      solid->setAssociative(true);
      solid->setPattern(AcDbHatch::kPreDefined, L"SOLID");
      AcDbObjectIdArray ids;
      // This loop is given by object id rather than by geometry, so the circle must already be in
      // the database.
      ids.append(k.circle);
      solid->appendLoop(AcDbHatch::kExternal, ids);
      appendTo(modelSpace(db), solid);
      AcDbVoidPtrArray curves, regions;
      AcDbCircle outer(AcGePoint3d(50, 5, 0), AcGeVector3d::kZAxis, 5.0);
      AcDbPolyline hole;
      // The bulge of 1 turns the lower side into a semicircle of radius 2 about (50, 4), reaching
      // down to (50, 2). The whole outline therefore lies within the circle of radius 5 about (50,
      // 5), as a hole must.
      hole.addVertexAt(0, AcGePoint2d(48, 4), 1.0);
      hole.addVertexAt(1, AcGePoint2d(52, 4), 0.0);
      hole.addVertexAt(2, AcGePoint2d(52, 6), 0.0);
      hole.addVertexAt(3, AcGePoint2d(48, 6), 0.0);
      hole.setClosed(true);
      curves.append(&outer);
      curves.append(&hole);
      EXPECT_EQ(AcDbRegion::createFromCurves(curves, regions), Acad::eOk);
      EXPECT_EQ(regions.length(), 2);
      if (regions.length() == 2) {
        auto* r0 = static_cast<AcDbRegion*>(regions[0]);
        auto* r1 = static_cast<AcDbRegion*>(regions[1]);
        // Relies on the regions coming in the order of the curves, circle first. The subtracted
        // region never enters the database, so it is deleted by hand, while the result passes to
        // model space.
        EXPECT_EQ(r0->booleanOper(AcDb::kBoolSubtract, r1), Acad::eOk);
        delete r1;
        appendTo(modelSpace(db), r0);
      }
    }
    auto* def = new AcDbAttributeDefinition();
    def->setPosition(AcGePoint3d(0, 0, 0));
    def->setTag(L"NO");
    def->setPrompt(L"Number");
    def->setTextString(L"1");
    def->setHeight(1.0);
    appendTo(blkId, def);
    // The block's origin is (1, 0, 0), and that point is what lands on (20, 20, 0); the block's
    // circle about (0, 0, 0) thus appears about (19, 20, 0).
    auto* ref = new AcDbBlockReference(AcGePoint3d(20, 20, 0), blkId);
    AcDbObjectId refId = appendTo(modelSpace(db), ref);
    AcDbBlockReference* r = nullptr;
    EXPECT_EQ(acdbOpenObject(r, refId, AcDb::kForWrite), Acad::eOk);
    // The tag matches that of the definition in the block, which is what ties the two together.
    // The attribute is owned by the reference, not by the model space record.
    auto* att = new AcDbAttribute(AcGePoint3d(20, 20, 0), L"编号 7", L"NO");
    EXPECT_EQ(r->appendAttribute(att), Acad::eOk);
    att->close();
    r->close();
    // Extended data, an extension dictionary with an xrecord, groups, draw
    // order.
    AcDbLine* l = nullptr;
    EXPECT_EQ(acdbOpenObject(l, k.line, AcDb::kForWrite), Acad::eOk);
    ads_point p = {1.5, 2.5, 3.5};
    // The list starts with the registered name, ends with 0, and its braces must balance. 70000
    // exceeds the 16-bit limit of 32767 and so needs the 32-bit code, and a caret begins an escape
    // in DXF text, so a literal one has to be encoded.
    resbuf* xd = acutBuildList(AcDb::kDxfRegAppName, L"VXAPP", AcDb::kDxfXdAsciiString, L"中文 ^text",
                               AcDb::kDxfXdReal, 2.5, AcDb::kDxfXdInteger16, 7, AcDb::kDxfXdInteger32, 70000,
                               AcDb::kDxfXdXCoord, p, AcDb::kDxfXdControlString, L"{",
                               AcDb::kDxfXdControlString, L"}", 0);
    EXPECT_EQ(l->setXData(xd), Acad::eOk);
    // setXData leaves the chain with the caller, who must free it.
    acutRelRb(xd);
    EXPECT_EQ(l->createExtensionDictionary(), Acad::eOk);
    AcDbObjectId xdictId = l->extensionDictionary();
    l->close();
    AcDbDictionary* xdict = nullptr;
    EXPECT_EQ(acdbOpenObject(xdict, xdictId, AcDb::kForWrite), Acad::eOk);
    auto* xrec = new AcDbXrecord();
    ads_name circleName;
    acdbGetAdsName(circleName, k.circle);
    // Soft pointer codes begin at 330, so adding 10 gives 340, a hard pointer. The pointer value
    // is passed as an ads_name, hence the conversion of the circle's id above.
    resbuf* data =
        acutBuildList(AcDb::kDxfText, L"值 value", AcDb::kDxfReal, 0.1, AcDb::kDxfInt16, 12, AcDb::kDxfInt32,
                      123456, AcDb::kDxfXCoord, p, AcDb::kDxfSoftPointerId + 10, circleName, 0);
    EXPECT_EQ(xrec->setFromRbChain(data), Acad::eOk);
    acutRelRb(data);
    AcDbObjectId xrecId;
    EXPECT_EQ(xdict->setAt(L"DATA", xrec, xrecId), Acad::eOk);
    xrec->close();
    xdict->close();
    AcDbDictionary* groups = nullptr;
    EXPECT_EQ(db->getGroupDictionary(groups, AcDb::kForWrite), Acad::eOk);
    auto* g1 = new AcDbGroup(L"two things", false);
    AcDbObjectId gid;
    // The group goes into the dictionary before its members are appended, so that it is already in
    // the database when it refers to them.
    EXPECT_EQ(groups->setAt(L"G1", g1, gid), Acad::eOk);
    g1->append(k.line);
    g1->append(k.circle);
    g1->close();
    auto* g2 = new AcDbGroup(L"anonymous");
    // The key "*" asks for a generated anonymous name. The circle now belongs to both groups.
    EXPECT_EQ(groups->setAt(L"*", g2, gid), Acad::eOk);
    g2->append(k.circle);
    g2->close();
    groups->close();
    AcDbBlockTableRecord* ms = nullptr;
    EXPECT_EQ(db->getBlockTable(bt, AcDb::kForRead), Acad::eOk);
    bt->getAt(ACDB_MODEL_SPACE, ms, AcDb::kForWrite);
    bt->close();
    AcDbSortentsTable* sort = nullptr;
    // The last argument creates the sort table if the block has none yet.
    EXPECT_EQ(ms->getSortentsTable(sort, AcDb::kForWrite, true), Acad::eOk);
    ms->close();
    AcDbObjectIdArray top;
    // The line was the first entity appended here, so moving it to the top gives a draw order that
    // differs from the order of creation.
    top.append(k.line);
    EXPECT_EQ(sort->moveToTop(top), Acad::eOk);
    sort->close();
    EXPECT_EQ(db->setClayer(k.walls), Acad::eOk);
    AcDbLayerTableRecord* w = nullptr;
    EXPECT_EQ(acdbOpenObject(w, k.walls, AcDb::kForWrite), Acad::eOk);
    w->setIsLocked(true);
    w->close();
  }();
  return k;
}

}  // namespace dxftest
