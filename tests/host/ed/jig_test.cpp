// AcEdJig driven by cursor samples from the reply queue.
#include <vector>

#include "support/editor_fixture.h"

namespace {

// Drags a point entity to the cursor, measured from a base point.
class PointJig : public AcEdJig {
 public:
  // The point starts outside any database; append() is what gives it an id and an owner.
  explicit PointJig(bool withBase) : withBase_(withBase), pt_(new AcDbPoint()) {}
  // close() is called only for a point that never got an id. An appended one belongs to the
  // database and must not be touched here.
  ~PointJig() override {
    if (pt_ && pt_->objectId().isNull()) pt_->close();
  }
  // Called for each cursor sample. It records a new position and answers kNormal, which leads to
  // update(); any other answer leaves the samples as they were.
  DragStatus sampler() override {
    setUserInputControls(static_cast<UserInputControls>(kGovernedByOrthoMode | kAccept3dCoordinates));
    AcGePoint3d p;
    DragStatus s = withBase_ ? acquirePoint(p, AcGePoint3d(0, 0, 0)) : acquirePoint(p);
    if (s != kNormal) return s;
    // An unchanged cursor must not add a sample or cause an update. The empty check comes first
    // because back() is undefined on an empty vector.
    if (!samples.empty() && p == samples.back()) return kNoChange;
    samples.push_back(p);
    return kNormal;
  }
  // Relies on sampler() having stored a position just before, since it reads the last sample
  // without a check.
  Adesk::Boolean update() override {
    ++updates;
    pt_->setPosition(samples.back());
    return Adesk::kTrue;
  }
  AcDbEntity* entity() const override { return pt_; }

  std::vector<AcGePoint3d> samples;
  int updates = 0;

 private:
  bool withBase_;
  AcDbPoint* pt_;
};

class JigTest : public EditorTest {};

TEST_F(JigTest, DragSamplesUntilAcceptedAndAppends) {
  PointJig jig(false);
  jig.setDispPrompt(L"\nPlace %s:", L"point");
  jig.setKeywordList(L"Undo Exit");
  // Four cursor replies give three samples, because the second repeats the first. point() only
  // moves the cursor, while pick() also accepts the position and ends the drag.
  point(1, 1);
  point(1, 1);  // no change: no update
  point(2, 3);
  pick(4, 5);
  EXPECT_EQ(jig.drag(), AcEdJig::kNormal);
  EXPECT_EQ(jig.samples.size(), 3u);
  EXPECT_EQ(jig.updates, 3);
  EXPECT_EQ(transcript(), L"\nPlace point:");
  EXPECT_STREQ(jig.dispPrompt(), L"\nPlace point:");
  AcDbObjectId id = jig.append();
  ASSERT_FALSE(id.isNull());
  AcDbPoint* p = nullptr;
  // This open also shows that append() left the point closed: an object still open for write could
  // not be opened for read.
  ASSERT_EQ(acdbOpenObject(p, id, AcDb::kForRead), Acad::eOk);
  EXPECT_EQ(p->position(), AcGePoint3d(4, 5, 0));
  EXPECT_EQ(p->ownerId(), db->currentSpaceId());
  p->close();
}

TEST_F(JigTest, HowADragEnds) {
  struct Row {
    const char* name;
    // A plain function pointer is enough, since the scripts capture nothing.
    void (*script)();
    int controls;
    AcEdJig::DragStatus status;
  };
  // Keywords are answered by position: "e" selects Exit, the second word of the list, hence kKW2.
  // A queue that runs dry counts as a cancel.
  const Row rows[] = {
      {"esc",
       [] {
         point(1, 1);
         esc();
       },
       0, AcEdJig::kCancel},
      {"empty queue", [] { point(1, 1); }, 0, AcEdJig::kCancel},
      {"enter accepts",
       [] {
         point(1, 1);
         enter();
       },
       0, AcEdJig::kNormal},
      {"enter as null", [] { enter(); }, AcEdJig::kNullResponseAccepted, AcEdJig::kNull},
      {"second keyword", [] { text(L"e"); }, 0, AcEdJig::kKW2},
      {"typed point accepts", [] { text(L"7,8"); }, 0, AcEdJig::kNormal},
      {"other text", [] { text(L"zzz"); }, AcEdJig::kAcceptOtherInputString, AcEdJig::kOther},
      {"invalid text asks again",
       [] {
         text(L"zzz");
         pick(1, 2);
       },
       0, AcEdJig::kNormal},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    vxhost::clearReplies();
    // A new jig for each row, so the samples and updates of one drag cannot affect the next.
    PointJig jig(false);
    jig.setKeywordList(L"Undo Exit");
    jig.setUserInputControls(static_cast<AcEdJig::UserInputControls>(r.controls));
    r.script();
    EXPECT_EQ(jig.drag(), r.status);
  }
}

TEST_F(JigTest, AcquirePointFollowsOrthoFromTheBaseAndTheUcs) {
  ASSERT_EQ(setShort(L"ORTHOMODE", 1), RTNORM);
  // A UCS moved to (100, 0): samples are user points, acquirePoint answers
  // world points.
  ASSERT_EQ(db->setUcs(AcGePoint3d(100, 0, 0), AcGeVector3d::kXAxis, AcGeVector3d::kYAxis), Acad::eOk);
  PointJig jig(true);
  point(-97, 1);  // world (3, 1): ortho from the world origin keeps x
  pick(-99, 5);   // world (1, 5): keeps y
  EXPECT_EQ(jig.drag(), AcEdJig::kNormal);
  // Both replies became samples, the accepting pick included. Ortho keeps the larger offset from
  // the base: (3, 1) becomes (3, 0) and (1, 5) becomes (0, 5).
  ASSERT_EQ(jig.samples.size(), 2u);
  EXPECT_TRUE(jig.samples[0].isEqualTo(AcGePoint3d(3, 0, 0)));
  EXPECT_TRUE(jig.samples[1].isEqualTo(AcGePoint3d(0, 5, 0)));
  AcGePoint3d p;
  // acquirePoint reads the sample of a running drag, so after drag() has returned it can only
  // answer kCancel.
  EXPECT_EQ(jig.acquirePoint(p), AcEdJig::kCancel) << "outside a drag";
}

}  // namespace
