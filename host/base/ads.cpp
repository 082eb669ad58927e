// Result buffers: allocation, release, list building and the type table.
#include "base/ads.h"

#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <cwchar>

#include "base/ads_internal.h"
#include "base/cstring.h"

namespace vxhost {

// Builds, copies, compares and releases chains of result buffers. rbKindOf turns a type code into
// the kind of value a buffer holds, and the chain functions branch on that kind, so what one of
// them allocates another can release. Strings and binary chunks belong to their buffer and come
// from the C heap, as the buffers do. While a buffer owns such memory, its restype must not change
// to a code of another kind, or acutRelRb would free the wrong member or none.
RbKind rbKindOf(int t) {
  switch (t) {
    case RTREAL:
    case RTANG:
    case RTORINT:
      return RbKind::kReal;
    case RTPOINT:
    case RT3DPOINT:
      return RbKind::kPoint;
    case RTSHORT:
      return RbKind::kShort;
    case RTLONG:
      return RbKind::kLong;
    case RTINT64:
      return RbKind::kInt64;
    case RTSTR:
      return RbKind::kString;
    case RTENAME:
    case RTPICKS:
      return RbKind::kName;
    case RTNONE:
    case RTVOID:
    case RTLB:
    case RTLE:
    case RTDOTE:
    case RTNIL:
    case RTT:
    case RTRESBUF:
    case RTMODELESS:
      return RbKind::kNone;
    case RTDXF0:
      return RbKind::kString;
    default:
      break;
  }
  if (t == -1 || t == -2) return RbKind::kName;
  if (t == -3) return RbKind::kNone;
  if (t == -4) return RbKind::kString;
  if (t >= 0 && t <= 9) return RbKind::kString;
  // Only 10 to 17 carry three reals here; 18 to 59 carry a single one, so code 38 gives kReal.
  if (t >= 10 && t <= 17) return RbKind::kPoint;
  if (t >= 18 && t <= 59) return RbKind::kReal;
  if (t >= 60 && t <= 79) return RbKind::kShort;
  if (t >= 90 && t <= 99) return RbKind::kLong;
  if (t == 100 || t == 101 || t == 102 || t == 105) return RbKind::kString;
  if (t >= 110 && t <= 112) return RbKind::kPoint;
  if (t >= 113 && t <= 149) return RbKind::kReal;
  if (t >= 160 && t <= 169) return RbKind::kInt64;
  if (t >= 170 && t <= 179) return RbKind::kShort;
  if (t == 210) return RbKind::kPoint;
  if (t >= 211 && t <= 239) return RbKind::kReal;
  if (t >= 270 && t <= 299) return RbKind::kShort;
  if (t >= 300 && t <= 309) return RbKind::kString;
  if (t >= 310 && t <= 319) return RbKind::kBinary;
  if (t >= 320 && t <= 369) return RbKind::kName;
  if (t >= 370 && t <= 389) return RbKind::kShort;
  if (t >= 390 && t <= 399) return RbKind::kName;
  if (t >= 400 && t <= 409) return RbKind::kShort;
  if (t >= 410 && t <= 419) return RbKind::kString;
  if (t >= 420 && t <= 429) return RbKind::kLong;
  if (t >= 430 && t <= 439) return RbKind::kString;
  if (t >= 440 && t <= 459) return RbKind::kLong;
  if (t >= 460 && t <= 469) return RbKind::kReal;
  if (t >= 470 && t <= 479) return RbKind::kString;
  if (t >= 480 && t <= 481) return RbKind::kName;
  if (t == 999) return RbKind::kString;
  // The tests run in order, so 1004 and 1005 have to be picked out before the 1000 to 1009 range,
  // which would otherwise claim them as plain text.
  if (t == 1004) return RbKind::kBinary;
  if (t == 1005) return RbKind::kHandle;
  if (t >= 1000 && t <= 1009) return RbKind::kString;
  if (t >= 1010 && t <= 1013) return RbKind::kPoint;
  if (t >= 1014 && t <= 1059) return RbKind::kReal;
  if (t >= 1060 && t <= 1070) return RbKind::kShort;
  if (t == 1071) return RbKind::kLong;
  // Codes in the gaps, such as 85 or 155, end here. acutBuildList refuses them because it cannot
  // tell what argument follows.
  return RbKind::kNone;
}

// The tail pointer names the link to fill next: head at first, then the rbnext of the latest copy.
// The first buffer thus needs no special case, and a null chain gives null.
resbuf* rbCopyChain(const resbuf* rb) {
  resbuf* head = nullptr;
  resbuf** tail = &head;
  // Each copy joins the chain before its text is copied: memory that runs
  // out on the way lets go of the chain so far.
  try {
    for (; rb; rb = rb->rbnext) {
      resbuf* c = acutNewRb(rb->restype);
      if (!c) break;
      *tail = c;
      tail = &c->rbnext;
      RbKind k = rbKindOf(rb->restype);
      if (k == RbKind::kString || k == RbKind::kHandle) {
        // A null text is copied as an empty one. rbChainsEqual treats the two alike, so the copy
        // still compares equal to its source.
        c->resval.rstring = acutNewString(rb->resval.rstring ? rb->resval.rstring : L"");
      } else if (k == RbKind::kBinary) {
        // A zero or negative length becomes 0, and one byte is still requested, since malloc(0)
        // may answer null.
        short n = rb->resval.rbinary.clen > 0 ? rb->resval.rbinary.clen : 0;
        c->resval.rbinary.clen = n;
        c->resval.rbinary.buf = static_cast<char*>(std::malloc(n > 0 ? static_cast<size_t>(n) : 1));
        if (n > 0 && rb->resval.rbinary.buf)
          std::memcpy(c->resval.rbinary.buf, rb->resval.rbinary.buf, static_cast<size_t>(n));
      } else {
        // Numbers, points and names lie inside the union, so assigning it copies them whole. A
        // string or chunk must not take this path: both chains would then own the same memory and
        // free it twice.
        c->resval = rb->resval;
      }
    }
  } catch (...) {
    acutRelRb(head);
    throw;
  }
  return head;
}

// Walks both chains in step and stops at the first difference. Two null chains are equal.
bool rbChainsEqual(const resbuf* a, const resbuf* b) {
  for (; a && b; a = a->rbnext, b = b->rbnext) {
    // The codes themselves must match, not just their kinds: 40 and 41 both hold reals but differ.
    // Past this test one kind serves for both buffers.
    if (a->restype != b->restype) return false;
    switch (rbKindOf(a->restype)) {
      case RbKind::kNone:
        break;
      case RbKind::kReal:
        // Reals are compared exactly, without a tolerance, so 0.1 + 0.2 differs from 0.3, and a
        // NaN differs even from itself.
        if (a->resval.rreal != b->resval.rreal) return false;
        break;
      case RbKind::kPoint:
        for (int i = 0; i < 3; ++i)
          if (a->resval.rpoint[i] != b->resval.rpoint[i]) return false;
        break;
      case RbKind::kShort:
        if (a->resval.rint != b->resval.rint) return false;
        break;
      case RbKind::kLong:
        if (a->resval.rlong != b->resval.rlong) return false;
        break;
      case RbKind::kInt64:
        if (a->resval.mnInt64 != b->resval.mnInt64) return false;
        break;
      case RbKind::kString:
      case RbKind::kHandle:
        if (std::wcscmp(a->resval.rstring ? a->resval.rstring : L"",
                        b->resval.rstring ? b->resval.rstring : L"") != 0)
          return false;
        break;
      case RbKind::kName:
        if (a->resval.rlname[0] != b->resval.rlname[0] || a->resval.rlname[1] != b->resval.rlname[1])
          return false;
        break;
      case RbKind::kBinary:
        if (a->resval.rbinary.clen != b->resval.rbinary.clen) return false;
        // The lengths are equal by now. With length 0 the buffers are not looked at, so they may
        // be null.
        if (a->resval.rbinary.clen > 0 && std::memcmp(a->resval.rbinary.buf, b->resval.rbinary.buf,
                                                      static_cast<size_t>(a->resval.rbinary.clen)) != 0)
          return false;
        break;
    }
  }
  // If one chain is longer, its pointer is still set here, so a chain does not equal its own
  // beginning.
  return a == nullptr && b == nullptr;
}

}  // namespace vxhost

// calloc leaves the link and the value zeroed, so a buffer that never got its string can still go
// to acutRelRb, where freeing null does nothing. The code is stored as a short and must fit in 16
// bits.
resbuf* acutNewRb(int type) {
  auto* rb = static_cast<resbuf*>(std::calloc(1, sizeof(resbuf)));
  if (rb) rb->restype = static_cast<short>(type);
  return rb;
}

int acutRelRb(resbuf* rb) {
  while (rb) {
    // The link is read before the buffer is freed, as it lies inside that memory.
    resbuf* next = rb->rbnext;
    vxhost::RbKind k = vxhost::rbKindOf(rb->restype);
    // The text must come from malloc, as acutNewString provides it; a literal placed in rstring
    // would break this call.
    if (k == vxhost::RbKind::kString || k == vxhost::RbKind::kHandle) std::free(rb->resval.rstring);
    if (k == vxhost::RbKind::kBinary) std::free(rb->resval.rbinary.buf);
    std::free(rb);
    rb = next;
  }
  return RTNORM;
}

// For example, acutBuildList(RTSTR, L"A", 40, 2.5, RTNONE) gives two buffers, the text A and the
// real 2.5. A list that ends at once gives null, the same answer as a failure.
resbuf* acutBuildList(int type, ...) {
  va_list ap;
  va_start(ap, type);
  resbuf* head = nullptr;
  resbuf** tail = &head;
  bool failed = false;
  for (int t = type; t != 0 && t != RTNONE; t = va_arg(ap, int)) {
    const vxhost::RbKind kind = vxhost::rbKindOf(t);
    // A code holding nothing must be one of the markers; for any other the
    // size of what follows is not known, so nothing more is read.
    const bool marker =
        t == RTLB || t == RTLE || t == RTDOTE || t == RTNIL || t == RTT || t == RTVOID || t == -3;
    // RTRESBUF and RTMODELESS are kNone in the type table but are not markers, so they also end
    // the build here.
    if (kind == vxhost::RbKind::kNone && !marker) {
      failed = true;
      break;
    }
    resbuf* rb = acutNewRb(t);
    if (!rb) {
      failed = true;
      break;
    }
    *tail = rb;
    // The buffer joins the chain before its value is read, so a failure further on releases it
    // with the rest.
    tail = &rb->rbnext;
    switch (kind) {
      case vxhost::RbKind::kNone:
        break;
      case vxhost::RbKind::kReal:
        // The argument must really be a double: write 1.0, since an int 1 would be read with the
        // wrong type.
        rb->resval.rreal = va_arg(ap, double);
        break;
      case vxhost::RbKind::kPoint: {
        const double* p = va_arg(ap, const double*);
        // A null point leaves the three zeros that calloc put there.
        if (p)
          for (int i = 0; i < 3; ++i) rb->resval.rpoint[i] = p[i];
        break;
      }
      case vxhost::RbKind::kShort:
        // A short is promoted to int when passed through the ellipsis, so it is read as int and
        // then narrowed: 70000 would be stored as 4464.
        rb->resval.rint = static_cast<short>(va_arg(ap, int));
        break;
      case vxhost::RbKind::kLong:
        rb->resval.rlong = va_arg(ap, Adesk::Int32);
        break;
      case vxhost::RbKind::kInt64:
        rb->resval.mnInt64 = va_arg(ap, Adesk::Int64);
        break;
      case vxhost::RbKind::kString:
      case vxhost::RbKind::kHandle: {
        const ACHAR* s = va_arg(ap, const ACHAR*);
        // The text is copied, so the caller keeps its own and may change or free it afterwards.
        rb->resval.rstring = acutNewString(s ? s : L"");
        break;
      }
      case vxhost::RbKind::kName: {
        const Adesk::LongPtr* n = va_arg(ap, const Adesk::LongPtr*);
        // Both words are copied; a null pointer leaves them zero, which ads_name_nil reports as
        // nil.
        if (n) {
          rb->resval.rlname[0] = n[0];
          rb->resval.rlname[1] = n[1];
        }
        break;
      }
      case vxhost::RbKind::kBinary: {
        const ads_binary* b = va_arg(ap, const ads_binary*);
        // A null or empty chunk gives n = 0, and b is then not read again.
        short n = (b && b->clen > 0) ? b->clen : 0;
        rb->resval.rbinary.clen = n;
        rb->resval.rbinary.buf = static_cast<char*>(std::malloc(n > 0 ? static_cast<size_t>(n) : 1));
        if (n > 0) std::memcpy(rb->resval.rbinary.buf, b->buf, static_cast<size_t>(n));
        break;
      }
    }
  }
  va_end(ap);
  // Both ways out of the loop pass va_end first, then a failed build gives up its partial chain.
  if (failed) {
    acutRelRb(head);
    return nullptr;
  }
  return head;
}

int ads_name_equal(const ads_name a, const ads_name b) { return a[0] == b[0] && a[1] == b[1]; }
void ads_name_set(const ads_name from, ads_name to) {
  to[0] = from[0];
  to[1] = from[1];
}
void ads_name_clear(ads_name n) {
  n[0] = 0;
  n[1] = 0;
}
// Both words must be zero; a name with just one zero word is not nil.
int ads_name_nil(const ads_name n) { return n[0] == 0 && n[1] == 0; }
void ads_point_set(const ads_point from, ads_point to) {
  for (int i = 0; i < 3; ++i) to[i] = from[i];
}
