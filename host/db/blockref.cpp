// Block references and their attributes.
#include "db/blockref.h"

#include <cmath>
#include <deque>
#include <functional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "db/database.h"
#include "db/db_internal.h"
#include "db/entity_geom_internal.h"
#include "db/symtab.h"

namespace {

// Hands the block's entities, transformed by m and in no database, to visit
// (which takes each); with flatten, nested references are expanded into
// their content (attribute definitions left out, a reference's attributes
// after its content), else kept as references. A block already on the way
// down (owner, the block holding the reference, to begin with) is not
// entered again. The walk keeps its own stack, so the depth of nesting costs
// no call depth.
//
// The walk stops after kMaxContentSteps steps, an entity or the end of a block each (a drawing of a few
// blocks, each referencing the next twice, holds more copies than any memory) and then answers false.
constexpr size_t kMaxContentSteps = size_t{1} << 18;

bool content(AcDbObjectId blockId, const AcGeMatrix3d& m, bool flatten, AcDbObjectId owner,
             const std::function<void(AcDbEntity*)>& visit) {
  struct Frame {
    AcDbObjectId block;
    AcGeMatrix3d m;
    int next;
    AcDbObjectId ref;  // the reference whose content this is
  };
  std::vector<Frame> stack;
  std::unordered_set<Adesk::UInt64> onPath;
  if (!owner.isNull()) onPath.insert(owner.rawValue());
  auto enter = [&](AcDbObjectId block, const AcGeMatrix3d& bm, AcDbObjectId ref) {
    if (!vxhost::peekObject<AcDbBlockTableRecord>(block) || !onPath.insert(block.rawValue()).second)
      return false;
    stack.push_back({block, bm, 0, ref});
    return true;
  };
  auto attributes = [&](AcDbObjectId refId, const AcGeMatrix3d& am) {
    auto* ref = vxhost::peekObject<AcDbBlockReference>(refId);
    if (!ref) return;
    vxhost::PeekRead peek(ref);
    AcDbObjectIterator* it = ref->attributeIterator();
    for (; !it->done(); it->step()) {
      vxhost::PeekRead pa(it->entity());
      AcDbEntity* copy = nullptr;
      if (it->entity()->getTransformedCopy(am, copy) == Acad::eOk && copy) visit(copy);
    }
    delete it;
  };
  enter(blockId, m, AcDbObjectId());
  size_t steps = 0;
  while (!stack.empty()) {
    if (++steps > kMaxContentSteps) return false;
    auto* btr = vxhost::peekObject<AcDbBlockTableRecord>(stack.back().block);
    if (!btr || stack.back().next >= btr->entityIds().length()) {
      Frame done = stack.back();
      stack.pop_back();
      onPath.erase(done.block.rawValue());
      if (!done.ref.isNull() && !stack.empty()) attributes(done.ref, stack.back().m);
      continue;
    }
    AcDbObjectId id = btr->entityIds()[stack.back().next++];
    const AcGeMatrix3d fm = stack.back().m;
    auto* ent = vxhost::peekObject<AcDbEntity>(id);
    if (!ent) continue;
    if (flatten) {
      if (AcDbAttributeDefinition::cast(ent)) continue;
      if (auto* ref = AcDbBlockReference::cast(ent)) {
        AcDbObjectId inner;
        AcGeMatrix3d im;
        {
          vxhost::PeekRead peek(ent);
          inner = ref->blockTableRecord();
          im = fm * ref->blockTransform();
        }
        // A block that cannot be entered gives only the attributes.
        if (!enter(inner, im, id)) attributes(id, fm);
        continue;
      }
    }
    vxhost::PeekRead peek(ent);
    AcDbEntity* copy = nullptr;
    if (ent->getTransformedCopy(fm, copy) == Acad::eOk && copy) visit(copy);
  }
  return true;
}

// A post-order walk over the blocks a block's content enters, keeping its
// own stack (the depth of nesting costs no call depth). Each block has a
// State, made empty when the block is entered. take(state, id, enter)
// takes the entity id of the block whose state it is; to finish an inner
// block first it calls enter(inner) last, which enters the block unless it
// is missing or on the way down (onPath, which may hold the block owning
// the walk's reference) and says whether it did: take then answers true
// and is asked again for the same entity once the inner block is finished.
// done(block, state) is called for each block as it is finished. The top
// block is entered whenever it exists.
template <class State, class Take, class Done>
void postOrderBlocks(AcDbObjectId top, std::unordered_set<Adesk::UInt64>& onPath, Take take, Done done) {
  struct Frame {
    AcDbObjectId block;
    int next;
    State state;
  };
  // (A deque: the state take holds stays in place when enter adds a frame.)
  std::deque<Frame> stack;
  if (!vxhost::peekObject<AcDbBlockTableRecord>(top)) return;
  stack.push_back({top, 0, State()});
  onPath.insert(top.rawValue());
  auto enter = [&](AcDbObjectId inner) {
    if (!vxhost::peekObject<AcDbBlockTableRecord>(inner) || !onPath.insert(inner.rawValue()).second)
      return false;
    stack.push_back({inner, 0, State()});
    return true;
  };
  while (!stack.empty()) {
    auto* btr = vxhost::peekObject<AcDbBlockTableRecord>(stack.back().block);
    if (!btr || stack.back().next >= btr->entityIds().length()) {
      Frame finished = std::move(stack.back());
      stack.pop_back();
      onPath.erase(finished.block.rawValue());
      done(finished.block, finished.state);
      continue;  // the reference that entered it is taken again, now known
    }
    Frame& f = stack.back();
    if (!take(f.state, btr->entityIds()[f.next], enter)) ++f.next;
  }
}

// How many entities the block's content expanded holds (attribute
// definitions included, blocks on the way down not entered again), up to
// cap: each block is counted once, so this costs what the blocks hold, not
// what their expansion would.
size_t expandedSize(AcDbObjectId blockId, AcDbObjectId owner, size_t cap) {
  std::unordered_map<Adesk::UInt64, size_t> counted;
  std::unordered_set<Adesk::UInt64> onPath;
  if (!owner.isNull()) onPath.insert(owner.rawValue());
  postOrderBlocks<size_t>(
      blockId, onPath,
      [&](size_t& count, AcDbObjectId id, const auto& enter) {
        auto* ref = vxhost::peekObject<AcDbBlockReference>(id);
        AcDbObjectId inner;
        if (ref) {
          vxhost::PeekRead peek(ref);
          inner = ref->blockTableRecord();
        }
        auto known = counted.find(inner.rawValue());
        if (ref && known == counted.end() && enter(inner)) return true;
        count = std::min(cap, count + 1 + (ref && known != counted.end() ? known->second : 0));
        return false;
      },
      [&](AcDbObjectId block, size_t count) { counted[block.rawValue()] = count; });
  auto top = counted.find(blockId.rawValue());
  return top == counted.end() ? 0 : top->second;
}

void addTransformedBox(AcDbExtents& out, const AcDbExtents& box, const AcGeMatrix3d& m) {
  if (!box.isValidExtents()) return;
  const AcGePoint3d lo = box.minPoint(), hi = box.maxPoint();
  for (int k = 0; k < 8; ++k)
    out.addPoint(AcGePoint3d(k & 1 ? hi.x : lo.x, k & 2 ? hi.y : lo.y, k & 4 ? hi.z : lo.z).transformBy(m));
}

// The extents of a reference's attributes into box.
void addAttributeBoxes(AcDbExtents& box, const AcDbBlockReference* ref) {
  AcDbObjectIterator* it = ref->attributeIterator();
  for (; !it->done(); it->step()) {
    vxhost::PeekRead pa(it->entity());
    AcDbExtents ae;
    if (it->entity()->getGeomExtents(ae) == Acad::eOk) box.addExt(ae);
  }
  delete it;
}

// A box holding the block's content expanded, in the block's coordinates:
// each block's box is made once from its entities and the boxes of the
// blocks it references, transformed. Larger than the content's extents
// where a reference rotates or shears the box of its block.
AcDbExtents expandedBox(AcDbObjectId blockId, AcDbObjectId owner) {
  std::unordered_map<Adesk::UInt64, AcDbExtents> boxes;
  std::unordered_set<Adesk::UInt64> onPath;
  if (!owner.isNull()) onPath.insert(owner.rawValue());
  postOrderBlocks<AcDbExtents>(
      blockId, onPath,
      [&](AcDbExtents& box, AcDbObjectId id, const auto& enter) {
        auto* ent = vxhost::peekObject<AcDbEntity>(id);
        if (!ent || AcDbAttributeDefinition::cast(ent)) return false;
        vxhost::PeekRead peek(ent);
        if (auto* ref = AcDbBlockReference::cast(ent)) {
          AcDbObjectId inner = ref->blockTableRecord();
          auto known = boxes.find(inner.rawValue());
          if (known == boxes.end() && enter(inner)) return true;
          if (known != boxes.end()) addTransformedBox(box, known->second, ref->blockTransform());
          addAttributeBoxes(box, ref);
        } else {
          AcDbExtents ee;
          if (ent->getGeomExtents(ee) == Acad::eOk) box.addExt(ee);
        }
        return false;
      },
      [&](AcDbObjectId block, const AcDbExtents& box) { boxes[block.rawValue()] = box; });
  auto top = boxes.find(blockId.rawValue());
  return top == boxes.end() ? AcDbExtents() : top->second;
}

}  // namespace

namespace vxhost {

bool blockReaches(AcDbObjectId block, AcDbObjectId target) {
  // Blocks known not to reach a target, kept while no block definition
  // changes (per thread): a walk that ends without reaching the target has
  // seen every block below each block it saw, so none of them reaches it.
  // A walk that passes through a layout keeps nothing, as a layout's
  // content changes without moving the version.
  struct NotReaching {
    Adesk::UInt64 version = ~Adesk::UInt64{0};
    std::unordered_map<Adesk::UInt64, std::unordered_set<Adesk::UInt64>> byTarget;
  };
  thread_local NotReaching cache;
  const Adesk::UInt64 version = blockContentVersion();
  if (cache.version != version) {
    cache.byTarget.clear();
    cache.version = version;
  }
  std::unordered_set<Adesk::UInt64>& known = cache.byTarget[target.rawValue()];
  std::vector<AcDbObjectId> todo{block};
  std::unordered_set<Adesk::UInt64> seen;
  bool keep = true;
  while (!todo.empty()) {
    AcDbObjectId b = todo.back();
    todo.pop_back();
    if (b == target) return true;
    if (known.count(b.rawValue()) || !seen.insert(b.rawValue()).second) continue;
    auto* btr = peekObject<AcDbBlockTableRecord>(b);
    if (!btr) continue;
    if (btr->isLayout()) keep = false;
    for (const AcDbObjectId& id : btr->entityIds())
      if (auto* ref = peekObject<AcDbBlockReference>(id)) {
        PeekRead peek(ref);
        todo.push_back(ref->blockTableRecord());
      }
  }
  if (keep) known.insert(seen.begin(), seen.end());
  return false;
}

}  // namespace vxhost

VXHOST_DEFINE_MEMBERS(AcDbBlockReference, AcDbEntity, L"INSERT", VXHOST_CREATOR(AcDbBlockReference))

AcDbBlockReference::AcDbBlockReference() : subs_(new vxhost::OwnedSubentities()) {}
AcDbBlockReference::AcDbBlockReference(const AcGePoint3d& position, AcDbObjectId blockTableRecord)
    : subs_(new vxhost::OwnedSubentities()), block_(blockTableRecord), position_(position) {}
AcDbBlockReference::~AcDbBlockReference() = default;

AcDbObjectId AcDbBlockReference::blockTableRecord() const {
  assertReadEnabled();
  return block_;
}
Acad::ErrorStatus AcDbBlockReference::setBlockTableRecord(AcDbObjectId id) {
  VX_WRITE_GUARD();
  if (!vxhost::peekObject<AcDbBlockTableRecord>(id)) return Acad::eInvalidInput;
  if (!ownerId().isNull() && vxhost::blockReaches(id, ownerId())) return Acad::eSelfReference;
  assertWriteEnabled();
  block_ = id;
  // What reaches what changes now, not when the reference is closed.
  vxhost::blockContentChanged();
  return Acad::eOk;
}
AcGePoint3d AcDbBlockReference::position() const {
  assertReadEnabled();
  return position_;
}
Acad::ErrorStatus AcDbBlockReference::setPosition(const AcGePoint3d& p) {
  return vxhost::writeChange(this, [&] { position_ = p; });
}
double AcDbBlockReference::rotation() const {
  assertReadEnabled();
  return rotation_;
}
Acad::ErrorStatus AcDbBlockReference::setRotation(double r) {
  return vxhost::writeChange(this, !std::isfinite(r), [&] { rotation_ = r; });
}
AcGeScale3d AcDbBlockReference::scaleFactors() const {
  assertReadEnabled();
  return scale_;
}
Acad::ErrorStatus AcDbBlockReference::setScaleFactors(const AcGeScale3d& s) {
  VX_WRITE_GUARD();
  if (s.sx == 0.0 || s.sy == 0.0 || s.sz == 0.0 || !std::isfinite(s.sx * s.sy * s.sz))
    return Acad::eInvalidInput;
  assertWriteEnabled();
  scale_ = s;
  return Acad::eOk;
}
AcGeVector3d AcDbBlockReference::normal() const {
  assertReadEnabled();
  return normal_;
}
Acad::ErrorStatus AcDbBlockReference::setNormal(const AcGeVector3d& n) {
  return vxhost::writeChange(this, n.isZeroLength(), [&] { normal_ = n.normal(); });
}

AcGeMatrix3d AcDbBlockReference::blockTransform() const {
  assertReadEnabled();
  AcGePoint3d base;
  if (auto* btr = vxhost::peekObject<AcDbBlockTableRecord>(block_)) base = btr->origin();
  AcGeMatrix3d scale;
  scale.entry[0][0] = scale_.sx;
  scale.entry[1][1] = scale_.sy;
  scale.entry[2][2] = scale_.sz;
  // position, then the plane of the normal, then rotation, then scale,
  // applied to coordinates relative to the block's base point.
  AcGeMatrix3d m = AcGeMatrix3d::translation(position_.asVector()) * AcGeMatrix3d::planeToWorld(normal_) *
                   AcGeMatrix3d::rotation(rotation_, AcGeVector3d::kZAxis) * scale *
                   AcGeMatrix3d::translation(AcGePoint3d::kOrigin - base);
  return m;
}

Acad::ErrorStatus AcDbBlockReference::appendAttribute(AcDbAttribute* attr) {
  AcDbObjectId id;
  return appendAttribute(id, attr);
}
Acad::ErrorStatus AcDbBlockReference::appendAttribute(AcDbObjectId& id, AcDbAttribute* attr) {
  id.setNull();
  VX_WRITE_GUARD();
  if (!attr) return Acad::eNullEntityPointer;
  if (attr->database()) return Acad::eAlreadyInDb;
  assertWriteEnabled();
  return subs_->append(this, attr, id, false);
}
AcDbObjectIterator* AcDbBlockReference::attributeIterator() const {
  assertReadEnabled();
  std::vector<AcDbEntity*> ents;
  AcDbObjectIdArray ids;
  for (const AcDbObjectId& id : subs_->ids)
    if (auto* e = vxhost::peekObject<AcDbEntity>(id)) {
      ents.push_back(e);
      ids.append(id);
    }
  for (const auto& p : subs_->pending) {
    ents.push_back(p.get());
    ids.append(AcDbObjectId());
  }
  return new AcDbObjectIterator(std::move(ents), std::move(ids));
}

namespace {

// True when m maps each axis onto an axis (scales, mirrors, quarter turns
// written exactly, and moves): the box of a box it maps is then exact.
bool mapsAxesOntoAxes(const AcGeMatrix3d& m) {
  for (int r = 0; r < 3; ++r)
    if (m(3, r) != 0.0) return false;
  if (m(3, 3) != 1.0) return false;
  for (int c = 0; c < 3; ++c) {
    int nonZero = 0;
    for (int r = 0; r < 3; ++r) nonZero += m(r, c) != 0.0;
    if (nonZero != 1) return false;
  }
  return true;
}

// The exact box of each block's content expanded, in the block's
// coordinates, kept while no block definition changes (per thread, as
// readers on several threads may ask). A block is known exactly when every
// reference it holds, at any depth, maps axes onto axes and no block on the
// way reaches back; other blocks are not kept and their references take
// the content walk.
struct ExactBoxes {
  Adesk::UInt64 version = ~Adesk::UInt64{0};
  std::unordered_map<Adesk::UInt64, AcDbExtents> exact;
  std::unordered_set<Adesk::UInt64> inexact;
};

bool exactBlockBox(AcDbObjectId blockId, AcDbExtents& out) {
  thread_local ExactBoxes cache;
  const Adesk::UInt64 version = vxhost::blockContentVersion();
  if (cache.version != version) {
    cache.exact.clear();
    cache.inexact.clear();
    cache.version = version;
  }
  struct Box {
    AcDbExtents box;
    bool exact = true;
  };
  auto known = [&](Adesk::UInt64 raw) { return cache.exact.count(raw) || cache.inexact.count(raw); };
  std::unordered_set<Adesk::UInt64> onPath;
  if (!known(blockId.rawValue())) {
    auto* top = vxhost::peekObject<AcDbBlockTableRecord>(blockId);
    if (!top || top->isLayout()) return false;
    postOrderBlocks<Box>(
        blockId, onPath,
        [&](Box& f, AcDbObjectId id, const auto& enter) {
          auto* ent = vxhost::peekObject<AcDbEntity>(id);
          if (!ent || AcDbAttributeDefinition::cast(ent)) return false;
          vxhost::PeekRead peek(ent);
          if (auto* ref = AcDbBlockReference::cast(ent)) {
            const AcDbObjectId inner = ref->blockTableRecord();
            const Adesk::UInt64 raw = inner.rawValue();
            if (auto* innerBtr = vxhost::peekObject<AcDbBlockTableRecord>(inner)) {
              // A block reaching back, or a layout (whose content changes
              // without moving the version), is left to the walk.
              if (onPath.count(raw) || innerBtr->isLayout()) {
                f.exact = false;
              } else if (!known(raw)) {
                if (enter(inner)) return true;
              } else if (cache.inexact.count(raw)) {
                f.exact = false;
              } else {
                const AcGeMatrix3d bt = ref->blockTransform();
                if (mapsAxesOntoAxes(bt))
                  addTransformedBox(f.box, cache.exact[raw], bt);
                else
                  f.exact = false;
              }
            }
            addAttributeBoxes(f.box, ref);
          } else {
            AcDbExtents ee;
            if (ent->getGeomExtents(ee) == Acad::eOk) f.box.addExt(ee);
          }
          return false;
        },
        [&](AcDbObjectId block, const Box& f) {
          if (f.exact)
            cache.exact[block.rawValue()] = f.box;
          else
            cache.inexact.insert(block.rawValue());
        });
  }
  auto hit = cache.exact.find(blockId.rawValue());
  if (hit == cache.exact.end()) return false;
  out = hit->second;
  return true;
}

}  // namespace

Acad::ErrorStatus AcDbBlockReference::getGeomExtents(AcDbExtents& extents) const {
  assertReadEnabled();
  extents = AcDbExtents();
  // Exact from the blocks' own exact boxes where the reference maps axes
  // onto axes, else from the content's copies, unless there are too many
  // of them to make: then the box of the blocks' boxes.
  AcDbExtents exact;
  const AcGeMatrix3d bt = blockTransform();
  if (mapsAxesOntoAxes(bt) && exactBlockBox(block_, exact))
    addTransformedBox(extents, exact, bt);
  else if (expandedSize(block_, ownerId(), kMaxContentSteps / 2) < kMaxContentSteps / 2)
    content(block_, blockTransform(), true, ownerId(), [&](AcDbEntity* e) {
      AcDbExtents ee;
      if (e->getGeomExtents(ee) == Acad::eOk) extents.addExt(ee);
      delete e;
    });
  else
    addTransformedBox(extents, expandedBox(block_, ownerId()), blockTransform());
  for (AcDbEntity* e : subs_->entities()) {
    vxhost::PeekRead peek(e);
    AcDbExtents ae;
    if (e->getGeomExtents(ae) == Acad::eOk) extents.addExt(ae);
  }
  if (!extents.isValidExtents()) {
    extents.addPoint(position_);
  }
  return Acad::eOk;
}

Acad::ErrorStatus AcDbBlockReference::transformBy(const AcGeMatrix3d& xform) {
  VX_WRITE_GUARD();
  // The new block transform without the base point: decompose its linear
  // part into normal, rotation and scale factors.
  AcGeMatrix3d t = blockTransform();
  AcGePoint3d base;
  if (auto* btr = vxhost::peekObject<AcDbBlockTableRecord>(block_)) base = btr->origin();
  AcGeMatrix3d m = xform * t * AcGeMatrix3d::translation(base.asVector());
  AcGeVector3d cx(m.entry[0][0], m.entry[1][0], m.entry[2][0]);
  AcGeVector3d cy(m.entry[0][1], m.entry[1][1], m.entry[2][1]);
  AcGeVector3d cz(m.entry[0][2], m.entry[1][2], m.entry[2][2]);
  double lx = cx.length(), ly = cy.length(), lz = cz.length();
  if (lx == 0.0 || ly == 0.0 || lz == 0.0) return Acad::eInvalidInput;
  double tol = 1e-9;
  if (std::fabs(cx.dotProduct(cy)) > tol * lx * ly || std::fabs(cx.dotProduct(cz)) > tol * lx * lz ||
      std::fabs(cy.dotProduct(cz)) > tol * ly * lz)
    return Acad::eCannotScaleNonUniformly;
  // Attributes go along; none may be open elsewhere.
  for (AcDbEntity* e : subs_->entities())
    if (e->database() && e->isReadEnabled()) return Acad::eWasOpenForRead;
  assertWriteEnabled();
  // The reference's own signs of its scale factors are kept where they
  // still describe the new transform (any move, turn or uniform scale):
  // a mirrored reference stays mirrored in the same factor, about the same
  // normal turned along. Otherwise x and y are taken positive.
  const double gx = scale_.sx < 0.0 ? -1.0 : 1.0, gy = scale_.sy < 0.0 ? -1.0 : 1.0;
  const double gz = scale_.sz < 0.0 ? -1.0 : 1.0;
  AcGeVector3d ux = cx / (gx * lx), uy = cy / (gy * ly), uz = cz / (gz * lz);
  AcGeVector3d n = ux.crossProduct(uy);
  if (n.length() < 0.5 || n.dotProduct(uz) < 1.0 - 1e-9) {
    ux = cx / lx;
    uy = cy / ly;
    n = ux.crossProduct(uy);
    lz = cz.dotProduct(n) < 0.0 ? -lz : lz;
  } else {
    lx *= gx;
    ly *= gy;
    lz *= gz;
  }
  n = n.normal();
  AcGeVector3d ex = vxhost::ocsXAxis(n), ey = n.crossProduct(ex);
  position_ = AcGePoint3d(m.entry[0][3], m.entry[1][3], m.entry[2][3]);
  normal_ = n;
  rotation_ = std::atan2(ux.dotProduct(ey), ux.dotProduct(ex));
  scale_.set(lx, ly, lz);
  for (AcDbEntity* e : subs_->entities()) {
    if (e->database()) vxhost::recordModification(e);
    bool& w = AcDbObject::Access::writer(e);
    bool was = w;
    w = true;
    e->transformBy(xform);
    w = was;
  }
  return Acad::eOk;
}

Acad::ErrorStatus AcDbBlockReference::explode(AcDbVoidPtrArray& entitySet) const {
  assertReadEnabled();
  content(block_, blockTransform(), false, ownerId(), [&](AcDbEntity* e) { entitySet.append(e); });
  return Acad::eOk;
}

void AcDbBlockReference::vxIntersectGeometry(vxhost::IntersectGeometry& geom, bool) const {
  content(block_, blockTransform(), true, ownerId(), [&](AcDbEntity* e) {
    vxhost::IntersectGeometry g;
    e->vxIntersectGeometry(g, false);
    geom.append(std::move(g));
    delete e;
  });
  for (AcDbEntity* e : subs_->entities()) {
    vxhost::IntersectGeometry g;
    e->vxIntersectGeometry(g, false);
    geom.append(std::move(g));
  }
}

void AcDbBlockReference::vxCollectReferences(AcDbObjectIdArray& ids) const {
  AcDbEntity::vxCollectReferences(ids);
  if (!block_.isNull()) ids.append(block_);
}
void AcDbBlockReference::vxOwnedSubentities(AcDbObjectIdArray& ids) const { ids.append(subs_->ids); }
Acad::ErrorStatus AcDbBlockReference::vxAppendOwnedSubentity(AcDbEntity* sub) {
  auto* a = AcDbAttribute::cast(sub);
  if (!a) return Acad::eWrongObjectType;
  return appendAttribute(a);
}
void AcDbBlockReference::vxRemoveOwned(AcDbObjectId id) { subs_->ids.remove(id); }
void AcDbBlockReference::vxAddedToDatabase() {
  // A reference that reached its own block is left without one.
  if (!ownerId().isNull() && !block_.isNull() && vxhost::blockReaches(block_, ownerId())) block_.setNull();
  subs_->materialize(this, false);
}
Acad::ErrorStatus AcDbBlockReference::vxCheckAppend(AcDbObjectId ownerBlock) const {
  if (!block_.isNull() && vxhost::blockReaches(block_, ownerBlock)) return Acad::eSelfReference;
  return Acad::eOk;
}

Acad::ErrorStatus AcDbBlockReference::vxDwgOutGeometry(AcDbDwgFiler* filer) const {
  filer->writeHardPointerId(block_);
  filer->writePoint3d(position_);
  filer->writeDouble(rotation_);
  filer->writeScale3d(scale_);
  filer->writeVector3d(normal_);
  subs_->dwgOut(filer);
  return filer->filerStatus();
}
Acad::ErrorStatus AcDbBlockReference::vxDwgInGeometry(AcDbDwgFiler* filer) {
  AcDbHardPointerId id;
  filer->readHardPointerId(&id);
  block_ = id;
  filer->readPoint3d(&position_);
  filer->readDouble(&rotation_);
  filer->readScale3d(&scale_);
  filer->readVector3d(&normal_);
  subs_->dwgIn(filer, AcDbAttribute::desc());
  return filer->filerStatus();
}
Acad::ErrorStatus AcDbBlockReference::vxDxfOutGeometry(AcDbDxfFiler* filer) const {
  Adesk::UInt16 columns = 1, rows = 1;
  double columnSpacing = 0.0, rowSpacing = 0.0;
  const bool grid = vxGrid(columns, rows, columnSpacing, rowSpacing);
  filer->writeSubclassMarker(grid ? L"AcDbMInsertBlock" : L"AcDbBlockReference");
  if (!subs_->ids.isEmpty() || !subs_->pending.empty()) filer->writeInt16(AcDb::kDxfHasSubentities, 1);
  auto* btr = vxhost::peekObject<AcDbBlockTableRecord>(block_);
  filer->writeString(AcDb::kDxfBlockName, btr ? btr->name() : L"");
  filer->writePoint3d(AcDb::kDxfXCoord, vxhost::toOcs(normal_, position_));
  if (scale_.sx != 1.0) filer->writeDouble(static_cast<AcDb::DxfCode>(41), scale_.sx);
  if (scale_.sy != 1.0) filer->writeDouble(static_cast<AcDb::DxfCode>(42), scale_.sy);
  if (scale_.sz != 1.0) filer->writeDouble(static_cast<AcDb::DxfCode>(43), scale_.sz);
  if (rotation_ != 0.0) filer->writeAngle(AcDb::kDxfAngle, rotation_);
  if (grid) {
    filer->writeInt16(static_cast<AcDb::DxfCode>(70), static_cast<Adesk::Int16>(columns));
    filer->writeInt16(static_cast<AcDb::DxfCode>(71), static_cast<Adesk::Int16>(rows));
    filer->writeDouble(static_cast<AcDb::DxfCode>(44), columnSpacing);
    filer->writeDouble(static_cast<AcDb::DxfCode>(45), rowSpacing);
  }
  if (normal_ != AcGeVector3d::kZAxis) filer->writeVector3d(AcDb::kDxfNormalX, normal_);
  return filer->filerStatus();
}
Acad::ErrorStatus AcDbBlockReference::vxDxfInGeometry(AcDbDxfFiler* filer) {
  AcGePoint3d ocs = vxhost::toOcs(normal_, position_);
  std::wstring name;
  bool any = false;
  long columns = 1, rows = 1;
  double columnSpacing = 0.0, rowSpacing = 0.0;
  auto item = [&](const resbuf& rb) {
    any = true;
    switch (rb.restype) {
      case 66:
        return true;
      case 2:
        name = rb.resval.rstring ? rb.resval.rstring : L"";
        return true;
      case 10:
        ocs = vxhost::rbPoint(rb);
        return true;
      case 41:
        if (rb.resval.rreal != 0.0) scale_.sx = rb.resval.rreal;
        return true;
      case 42:
        if (rb.resval.rreal != 0.0) scale_.sy = rb.resval.rreal;
        return true;
      case 43:
        if (rb.resval.rreal != 0.0) scale_.sz = rb.resval.rreal;
        return true;
      case 50:
        rotation_ = rb.resval.rreal;
        return true;
      case 70:
        columns = rb.resval.rint;
        return true;
      case 71:
        rows = rb.resval.rint;
        return true;
      case 44:
        columnSpacing = rb.resval.rreal;
        return true;
      case 45:
        rowSpacing = rb.resval.rreal;
        return true;
      case 210: {
        AcGeVector3d n = vxhost::rbVector(rb);
        normal_ = n.isZeroLength() ? AcGeVector3d::kZAxis : n.normal();
        return true;
      }
      default:
        return false;
    }
  };
  Acad::ErrorStatus es = vxhost::readDxfSubclass(filer, L"AcDbBlockReference", item);
  // A multiple insert has a marker of its own. A count below one (which no
  // grid has) reads as one.
  if (!any) es = vxhost::readDxfSubclass(filer, L"AcDbMInsertBlock", item);
  auto count = [](long n) { return static_cast<Adesk::UInt16>(n < 1 ? 1 : n > 32767 ? 32767 : n); };
  vxSetGrid(count(columns), count(rows), std::isfinite(columnSpacing) ? columnSpacing : 0.0,
            std::isfinite(rowSpacing) ? rowSpacing : 0.0);
  position_ = vxhost::fromOcs(normal_, ocs);
  AcDbDatabase* db = filer->database() ? filer->database() : acdbHostApplicationServices()->workingDatabase();
  if (!name.empty() && db) {
    AcDbObjectId id = vxhost::findRecordByName(db, db->blockTableId(), name.c_str());
    if (!id.isNull()) block_ = id;
  }
  return es;
}

bool AcDbBlockReference::vxGrid(Adesk::UInt16&, Adesk::UInt16&, double&, double&) const { return false; }
void AcDbBlockReference::vxSetGrid(Adesk::UInt16, Adesk::UInt16, double, double) {}

// ---- AcDbMInsertBlock ----

VXHOST_DEFINE_MEMBERS(AcDbMInsertBlock, AcDbBlockReference, L"INSERT", VXHOST_CREATOR(AcDbMInsertBlock))

AcDbMInsertBlock::AcDbMInsertBlock() = default;
AcDbMInsertBlock::AcDbMInsertBlock(const AcGePoint3d& position, AcDbObjectId blockTableRecord,
                                   Adesk::UInt16 columns, Adesk::UInt16 rows, double columnSpacing,
                                   double rowSpacing)
    : AcDbBlockReference(position, blockTableRecord),
      columns_(columns < 1 ? 1 : columns),
      rows_(rows < 1 ? 1 : rows),
      columnSpacing_(columnSpacing),
      rowSpacing_(rowSpacing) {}
AcDbMInsertBlock::~AcDbMInsertBlock() = default;

Adesk::UInt16 AcDbMInsertBlock::columns() const {
  assertReadEnabled();
  return columns_;
}
Acad::ErrorStatus AcDbMInsertBlock::setColumns(Adesk::UInt16 n) {
  return vxhost::writeChange(this, n < 1 || n > 32767, [&] { columns_ = n; });
}
Adesk::UInt16 AcDbMInsertBlock::rows() const {
  assertReadEnabled();
  return rows_;
}
Acad::ErrorStatus AcDbMInsertBlock::setRows(Adesk::UInt16 n) {
  return vxhost::writeChange(this, n < 1 || n > 32767, [&] { rows_ = n; });
}
double AcDbMInsertBlock::columnSpacing() const {
  assertReadEnabled();
  return columnSpacing_;
}
Acad::ErrorStatus AcDbMInsertBlock::setColumnSpacing(double d) {
  return vxhost::writeChange(this, !std::isfinite(d), [&] { columnSpacing_ = d; });
}
double AcDbMInsertBlock::rowSpacing() const {
  assertReadEnabled();
  return rowSpacing_;
}
Acad::ErrorStatus AcDbMInsertBlock::setRowSpacing(double d) {
  return vxhost::writeChange(this, !std::isfinite(d), [&] { rowSpacing_ = d; });
}

AcGeVector3d AcDbMInsertBlock::axis(int which) const {
  AcGeVector3d a = which == 0 ? AcGeVector3d::kXAxis : AcGeVector3d::kYAxis;
  return AcGeMatrix3d::planeToWorld(normal()) *
         (AcGeMatrix3d::rotation(rotation(), AcGeVector3d::kZAxis) * a);
}
AcGeVector3d AcDbMInsertBlock::vxColumnStep() const {
  assertReadEnabled();
  return axis(0) * columnSpacing_;
}
AcGeVector3d AcDbMInsertBlock::vxRowStep() const {
  assertReadEnabled();
  return axis(1) * rowSpacing_;
}

bool AcDbMInsertBlock::vxGrid(Adesk::UInt16& columns, Adesk::UInt16& rows, double& columnSpacing,
                              double& rowSpacing) const {
  columns = columns_;
  rows = rows_;
  columnSpacing = columnSpacing_;
  rowSpacing = rowSpacing_;
  return true;
}
void AcDbMInsertBlock::vxSetGrid(Adesk::UInt16 columns, Adesk::UInt16 rows, double columnSpacing,
                                 double rowSpacing) {
  columns_ = columns;
  rows_ = rows;
  columnSpacing_ = columnSpacing;
  rowSpacing_ = rowSpacing;
}

// The copies are translations of the first: its box grown by the box of
// the steps to the last column and row.
Acad::ErrorStatus AcDbMInsertBlock::getGeomExtents(AcDbExtents& extents) const {
  Acad::ErrorStatus es = AcDbBlockReference::getGeomExtents(extents);
  if (es != Acad::eOk) return es;
  const AcGeVector3d c = vxColumnStep() * (columns_ - 1), r = vxRowStep() * (rows_ - 1);
  AcDbExtents grown = extents;
  for (const AcGeVector3d& v : {c, r, c + r}) {
    grown.addPoint(extents.minPoint() + v);
    grown.addPoint(extents.maxPoint() + v);
  }
  extents = grown;
  return Acad::eOk;
}

// The steps go with the transform; the spacings are their lengths along
// the reference's new axes.
Acad::ErrorStatus AcDbMInsertBlock::transformBy(const AcGeMatrix3d& xform) {
  AcGeVector3d c, r;
  {
    VX_WRITE_GUARD();
    c = xform * vxColumnStep();
    r = xform * vxRowStep();
  }
  Acad::ErrorStatus es = AcDbBlockReference::transformBy(xform);
  if (es != Acad::eOk) return es;
  columnSpacing_ = c.dotProduct(axis(0));
  rowSpacing_ = r.dotProduct(axis(1));
  return Acad::eOk;
}

// One block reference per copy, each with the reference's properties.
Acad::ErrorStatus AcDbMInsertBlock::explode(AcDbVoidPtrArray& entitySet) const {
  assertReadEnabled();
  const AcGeVector3d cstep = vxColumnStep(), rstep = vxRowStep();
  for (int row = 0; row < rows_; ++row)
    for (int col = 0; col < columns_; ++col) {
      auto* copy = new AcDbBlockReference(position() + cstep * col + rstep * row, blockTableRecord());
      copy->setPropertiesFrom(this);
      copy->setNormal(normal());
      copy->setRotation(rotation());
      copy->setScaleFactors(scaleFactors());
      entitySet.append(copy);
    }
  return Acad::eOk;
}

void AcDbMInsertBlock::vxIntersectGeometry(vxhost::IntersectGeometry& geom, bool extend) const {
  vxhost::IntersectGeometry first;
  AcDbBlockReference::vxIntersectGeometry(first, extend);
  const AcGeVector3d cstep = vxColumnStep(), rstep = vxRowStep();
  for (int row = 0; row < rows_; ++row)
    for (int col = 0; col < columns_; ++col) {
      const AcGeVector3d v = cstep * col + rstep * row;
      for (size_t i = 0; i < first.curves.size(); ++i) {
        auto* c = static_cast<AcGeCurve3d*>(first.curves[i]->copy());
        c->translateBy(v);
        geom.add(c, first.ranges[i].first, first.ranges[i].second);
      }
      for (const AcGePoint3d& p : first.points) geom.points.push_back(p + v);
    }
}

Acad::ErrorStatus AcDbMInsertBlock::vxDwgOutGeometry(AcDbDwgFiler* filer) const {
  AcDbBlockReference::vxDwgOutGeometry(filer);
  filer->writeUInt16(columns_);
  filer->writeUInt16(rows_);
  filer->writeDouble(columnSpacing_);
  filer->writeDouble(rowSpacing_);
  return filer->filerStatus();
}
Acad::ErrorStatus AcDbMInsertBlock::vxDwgInGeometry(AcDbDwgFiler* filer) {
  AcDbBlockReference::vxDwgInGeometry(filer);
  filer->readUInt16(&columns_);
  filer->readUInt16(&rows_);
  filer->readDouble(&columnSpacing_);
  filer->readDouble(&rowSpacing_);
  return filer->filerStatus();
}
