// The library's scoped open: an object opened for a scope is closed on every
// path out of it, and an object that does not open is reported, not used.
#include <gtest/gtest.h>

#include "frame/scoped_open_internal.h"
#include "support/host_fixture.h"

namespace {

using varnox::detail::ScopedOpen;
using varnox::detail::withOpen;

using ScopedOpenTest = HostTest;

// Reads the line's start x in a scope left early or at its end.
double startX(AcDbObjectId id, bool leaveEarly) {
  ScopedOpen<AcDbLine> line(id, AcDb::kForRead);
  // -1.0 stands for an object that did not open. It cannot be mistaken for the 2.0 that the test
  // expects.
  if (!line) return -1.0;
  // The coordinate is read before the holder is destroyed, so the returned copy stays valid after
  // the line is closed.
  if (leaveEarly) return line->startPoint().x;
  const double x = line->startPoint().x;
  return x;
}

// Runs startX along both of its ways out, then closes a holder by hand. After each path the host's
// count of open objects has to be back at zero.
TEST_F(ScopedOpenTest, ClosesOnEveryPathOut) {
  const AcDbObjectId id = append(new AcDbLine(AcGePoint3d(2, 0, 0), AcGePoint3d(5, 0, 0)));
  for (bool early : {true, false}) {
    SCOPED_TRACE(early ? "early return" : "end of scope");
    EXPECT_EQ(startX(id, early), 2.0);
    EXPECT_EQ(vxhost::openObjectCount(), 0);
  }
  {
    ScopedOpen<AcDbEntity> ent(id, AcDb::kForWrite);
    ASSERT_TRUE(ent);
    EXPECT_EQ(ent.status(), Acad::eOk);
    EXPECT_EQ(vxhost::openObjectCount(), 1);
    // Closed before the scope ends: the object can be opened again, and the
    // end of the scope closes nothing more.
    ent.close();
    EXPECT_FALSE(ent);
    EXPECT_EQ(ent.get(), nullptr);
    EXPECT_EQ(vxhost::openObjectCount(), 0);
    // A second open for write succeeds only if the first one has really ended; otherwise it would
    // be refused with eWasOpenForWrite, as the next test shows.
    ScopedOpen<AcDbLine> again(id, AcDb::kForWrite);
    EXPECT_TRUE(again);
    // Closes an already empty holder while "again" still has the object open. The call must do
    // nothing, and the zero count after the block comes from the end of "again".
    ent.close();
  }
  EXPECT_EQ(vxhost::openObjectCount(), 0);
}

TEST_F(ScopedOpenTest, AnObjectThatDoesNotOpenIsReportedAndLeftAlone) {
  const AcDbObjectId line = append(new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 0, 0)));
  const AcDbObjectId erased = append(new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(0, 1, 0)));
  {
    // The line is erased in a block of its own, so that this open for write is over before the
    // cases below use the same identifier.
    ScopedOpen<AcDbEntity> e(erased, AcDb::kForWrite);
    ASSERT_TRUE(e);
    ASSERT_EQ(e->erase(true), Acad::eOk);
  }
  // Stays open for the whole loop. It causes the "open for write elsewhere" refusal and is the one
  // object counted in each round.
  ScopedOpen<AcDbLine> writer(line, AcDb::kForWrite);
  ASSERT_TRUE(writer);
  struct Case {
    const char* name;
    AcDbObjectId id;
    bool asCircle;
    AcDb::OpenMode mode;
    Acad::ErrorStatus status;
  };
  // The erased line opened as a circle has two reasons to fail. The expected status is the one
  // about the class, so the class is judged before the erased state.
  const Case cases[] = {
      {"null id", AcDbObjectId::kNull, false, AcDb::kForRead, Acad::eNullObjectId},
      {"another class", erased, true, AcDb::kForRead, Acad::eNotThatKindOfClass},
      {"erased", erased, false, AcDb::kForRead, Acad::eWasErased},
      {"open for write elsewhere", line, false, AcDb::kForWrite, Acad::eWasOpenForWrite},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Acad::ErrorStatus status;
    bool opened;
    // The class is a template argument and cannot come from the table, so a flag chooses between
    // two otherwise equal branches.
    if (c.asCircle) {
      ScopedOpen<AcDbCircle> obj(c.id, c.mode);
      status = obj.status();
      opened = static_cast<bool>(obj);
      EXPECT_EQ(obj.get(), nullptr);
    } else {
      ScopedOpen<AcDbLine> obj(c.id, c.mode);
      status = obj.status();
      opened = static_cast<bool>(obj);
      EXPECT_EQ(obj.get(), nullptr);
    }
    EXPECT_FALSE(opened);
    EXPECT_EQ(status, c.status);
    EXPECT_EQ(vxhost::openObjectCount(), 1);  // the writer only
    int calls = 0;
    // The step must not run, and the fallback -1 must come back instead of the step's 1. This
    // always opens as a line, so in the "another class" row it is the erased state that refuses.
    EXPECT_EQ(withOpen<AcDbLine>(c.id, c.mode, -1,
                                 [&](AcDbLine*) {
                                   ++calls;
                                   return 1;
                                 }),
              -1);
    EXPECT_EQ(calls, 0);
  }
  // An erased object opens when asked for one.
  ScopedOpen<AcDbLine> opened(erased, AcDb::kForRead, true);
  EXPECT_TRUE(opened);
}

TEST_F(ScopedOpenTest, WithOpenAnswersWhatTheStepAnswersAndCloses) {
  const AcDbObjectId id = append(new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(3, 4, 0)));
  // The step's answer is worked out while the line is open (count 1) and handed on after it is
  // closed (count 0). Sides 3 and 4 give exactly 5.
  const double length = withOpen<AcDbLine>(id, AcDb::kForRead, 0.0, [](AcDbLine* l) {
    EXPECT_EQ(vxhost::openObjectCount(), 1);
    return l->startPoint().distanceTo(l->endPoint());
  });
  EXPECT_EQ(length, 5.0);
  EXPECT_EQ(vxhost::openObjectCount(), 0);
  // The fallback differs from eOk, so an eOk here can only be the answer of setEndPoint.
  EXPECT_EQ(withOpen<AcDbLine>(id, AcDb::kForWrite, Acad::eInvalidInput,
                               [](AcDbLine* l) { return l->setEndPoint(AcGePoint3d(6, 8, 0)); }),
            Acad::eOk);
  EXPECT_EQ(vxhost::openObjectCount(), 0);
  // Declared outside the step because the line pointer must not be used once withOpen has closed
  // the object; the step copies the point out.
  AcGePoint3d end;
  EXPECT_TRUE(withOpen<AcDbLine>(id, AcDb::kForRead, false, [&](AcDbLine* l) {
    end = l->endPoint();
    return true;
  }));
  // The new end point is read through a second open, which shows that the earlier change outlived
  // its close.
  EXPECT_EQ(end, AcGePoint3d(6, 8, 0));
}

}  // namespace
