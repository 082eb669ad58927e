// AcArray: copies are values, however their elements are shared.
#include "base/ac_array.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

// Builds {0, 1, ..., n-1} by n appends, so counting(4) holds {0, 1, 2, 3}; an n of zero or less
// gives an empty array. Each element equals its index, so a misplaced one shows at once.
AcArray<int> counting(int n) {
  AcArray<int> a;
  for (int i = 0; i < n; ++i) a.append(i);
  return a;
}

// The const parameter picks the const begin() and end(), so looking at an array for a comparison
// is not itself one of the changing accesses under test.
std::vector<int> values(const AcArray<int>& a) { return std::vector<int>(a.begin(), a.end()); }

TEST(AcArrayTest, EveryChangeOfACopyLeavesTheOriginalAsItWas) {
  // Each change, made to a fresh copy of {0, 1, 2, 3}, with what the copy
  // then holds.
  struct Case {
    const char* name;
    // A plain function pointer: the lambdas in the table capture nothing and so convert to it.
    void (*change)(AcArray<int>&);
    std::vector<int> after;
  };
  // Three rows pass an element of the very array being changed, so its value must survive the
  // growing, shifting or overwriting: insertAt(1, a[3]) has to give {0, 3, 1, 2, 3}. New elements
  // from setLogicalLength read as 0, and setPhysicalLength(2) shortens the array as well, while
  // 100 leaves its four elements as they are.
  const Case cases[] = {
      {"operator[]", [](AcArray<int>& a) { a[1] = 9; }, {0, 9, 2, 3}},
      {"setAt", [](AcArray<int>& a) { a.setAt(2, 9); }, {0, 1, 9, 3}},
      {"first", [](AcArray<int>& a) { a.first() = 9; }, {9, 1, 2, 3}},
      {"last", [](AcArray<int>& a) { a.last() = 9; }, {0, 1, 2, 9}},
      {"asArrayPtr", [](AcArray<int>& a) { a.asArrayPtr()[3] = 9; }, {0, 1, 2, 9}},
      {"begin", [](AcArray<int>& a) { *a.begin() = 9; }, {9, 1, 2, 3}},
      {"append", [](AcArray<int>& a) { a.append(9); }, {0, 1, 2, 3, 9}},
      {"append array", [](AcArray<int>& a) { a.append(a); }, {0, 1, 2, 3, 0, 1, 2, 3}},
      {"append own element", [](AcArray<int>& a) { a.append(a[2]); }, {0, 1, 2, 3, 2}},
      {"insertAt", [](AcArray<int>& a) { a.insertAt(1, a[3]); }, {0, 3, 1, 2, 3}},
      {"removeAt", [](AcArray<int>& a) { a.removeAt(1); }, {0, 2, 3}},
      {"removeSubArray", [](AcArray<int>& a) { a.removeSubArray(1, 2); }, {0, 3}},
      {"removeLast", [](AcArray<int>& a) { a.removeLast(); }, {0, 1, 2}},
      {"removeAll", [](AcArray<int>& a) { a.removeAll(); }, {}},
      {"setAll", [](AcArray<int>& a) { a.setAll(a[1]); }, {1, 1, 1, 1}},
      {"reverse", [](AcArray<int>& a) { a.reverse(); }, {3, 2, 1, 0}},
      {"swap", [](AcArray<int>& a) { a.swap(0, 3); }, {3, 1, 2, 0}},
      {"setLogicalLength down", [](AcArray<int>& a) { a.setLogicalLength(1); }, {0}},
      {"setLogicalLength up", [](AcArray<int>& a) { a.setLogicalLength(6); }, {0, 1, 2, 3, 0, 0}},
      {"setPhysicalLength down", [](AcArray<int>& a) { a.setPhysicalLength(2); }, {0, 1}},
      {"setPhysicalLength up", [](AcArray<int>& a) { a.setPhysicalLength(100); }, {0, 1, 2, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const AcArray<int> original = counting(4);
    AcArray<int> copy = original;
    // Default-constructed first, so that the next line runs copy assignment and not copy
    // construction.
    AcArray<int> assigned;
    assigned = original;
    c.change(copy);
    EXPECT_EQ(values(copy), c.after);
    EXPECT_EQ(values(original), (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(values(assigned), (std::vector<int>{0, 1, 2, 3}));
    // And the other way round: the original changed, the copy kept.
    AcArray<int> source = counting(4);
    // The copy is taken before the change, and source is not const, so here the change goes
    // through the array that was copied from.
    const AcArray<int> kept = source;
    c.change(source);
    EXPECT_EQ(values(source), c.after);
    EXPECT_EQ(values(kept), (std::vector<int>{0, 1, 2, 3}));
  }
  // Appending to an empty array shares the elements, not the grow length.
  AcArray<int> empty(0, 3);
  // The argument is a temporary that dies at the end of this statement, so the elements checked
  // below have to outlive it.
  empty.append(counting(2));
  EXPECT_EQ(empty.growLength(), 3);
  EXPECT_EQ(values(empty), (std::vector<int>{0, 1}));
}

TEST(AcArrayTest, AReferenceHandedOutKeepsReferringToItsArray) {
  AcArray<int> a = counting(4);
  int& r = a[1];
  const AcArray<int> copy = a;  // copies at once: a reference is out
  // No method of the array runs for this write. If a and copy still shared elements, the 7 would
  // show up in copy too.
  r = 7;
  // Must write in place: if a moved to new elements here, r would be left referring to the old
  // ones, which the address check below would show.
  a.setAt(2, 8);
  EXPECT_EQ(a[1], 7);
  EXPECT_EQ(&a[1], &r);
  EXPECT_EQ(values(copy), (std::vector<int>{0, 1, 2, 3}));

  // A pointer from asArrayPtr, then the array copied and the copy dropped.
  AcArray<int> b = counting(3);
  int* p = b.asArrayPtr();
  {
    // Copied while p is out and then changed, so the 5 must reach neither b nor p; the end of the
    // block destroys it.
    AcArray<int> gone = b;
    gone.setAt(0, 5);
  }
  b.setAt(0, 6);
  EXPECT_EQ(p, b.asArrayPtr());
  EXPECT_EQ(*p, 6);
}

TEST(AcArrayTest, ElementsThatAreNotPlainValuesAreCopiedAndDestroyed) {
  AcArray<std::string> a;
  // Forty characters are more than common std::string implementations keep inside the object, so
  // each element owns heap memory, and copying it as raw bytes would free that memory twice. The
  // elements run from 'a' to 't'.
  for (int i = 0; i < 20; ++i) a.append(std::string(40, static_cast<char>('a' + i)));
  AcArray<std::string> b = a;
  b.insertAt(0, b[5]);
  // After the insert b starts f, a, b, c, d; dropping index 3 removes c and moves d there. The
  // length is 20 again, and appending b to itself makes 40.
  b.removeAt(3);
  b.append(b);
  ASSERT_EQ(b.length(), 40);
  EXPECT_EQ(b[0], std::string(40, 'f'));
  EXPECT_EQ(b[3], std::string(40, 'd'));
  EXPECT_EQ(a[0], std::string(40, 'a'));
  EXPECT_EQ(a.length(), 20);
  AcArray<AcArray<int>> nested;
  nested.append(counting(3));
  AcArray<AcArray<int>> nestedCopy = nested;
  // Two levels have to separate here: the outer array on the access, then the inner one on the
  // append. Otherwise nested[0] would grow to 4 as well.
  nestedCopy[0].append(3);
  EXPECT_EQ(nested[0].length(), 3);
  EXPECT_EQ(nestedCopy[0].length(), 4);
}

TEST(AcArrayTest, CopiesOnSeveralThreadsStayIndependent) {
  const AcArray<int> shared = counting(1000);
  std::vector<std::thread> threads;
  std::vector<long> sums(4, 0);
  for (int t = 0; t < 4; ++t) {
    // t is captured by value because the loop goes on changing it. Each thread adds only to its
    // own slot of sums, so no lock is needed.
    threads.emplace_back([&shared, &sums, t] {
      for (int k = 0; k < 200; ++k) {
        AcArray<int> mine = shared;
        // Even rounds replace the leading 0 by t + 1; odd rounds only read, so shared and unshared
        // copies come and go at the same time.
        if (k % 2 == 0) mine.setAt(0, t + 1);
        long sum = 0;
        for (int v : std::as_const(mine)) sum += v;
        sums[static_cast<size_t>(t)] += sum;
      }
    });
  }
  // The sums may be read only after the joins, and destroying a thread that is still joinable
  // would end the program.
  for (std::thread& th : threads) th.join();
  // 0 + 1 + ... + 999 is 499500, added in each of 200 rounds, and the 100 even rounds add t + 1
  // more: thread 0 ends at 99900100.
  for (int t = 0; t < 4; ++t) EXPECT_EQ(sums[static_cast<size_t>(t)], 200L * 499500 + 100L * (t + 1));
  EXPECT_EQ(shared[0], 0);
}

}  // namespace
