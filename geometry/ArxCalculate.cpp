// Numeric helpers.
#include "geometry/ArxCalculate.h"

#include <cmath>
#include <cstdlib>

VARNOX_DEFINE_UTILITY_CLASS(ArxCalculate)

namespace {

// The generator's value reduced to 0..32767 (the C runtime's range here is
// a multiple of 32768, so the reduction stays uniform).
int rand15() { return std::rand() % 32768; }

template <typename Array>
void exchangeSort(Array& arr, int ascending) {
  const int n = arr.length();
  for (int i = 0; i + 1 < n; ++i) {
    for (int j = i + 1; j < n; ++j) {
      bool swap = ascending ? arr[i] > arr[j] : arr[i] < arr[j];
      if (swap) arr.swap(i, j);
    }
  }
}

}  // namespace

double ArxCalculate::Arx_getRandAngle() { return Arx_getRandNum(0.0, 6.2831852); }

double ArxCalculate::Arx_getRandNum(double low, double high) { return low + (high - low) * rand15() / 32767.0; }

int ArxCalculate::Arx_isClockWise3Point(AcGePoint3d p1, AcGePoint3d p2, AcGePoint3d p3) {
  double c = (p2.x - p1.x) * (p3.y - p1.y) - (p3.x - p1.x) * (p2.y - p1.y);
  return c > 0 ? 1 : 0;
}

void ArxCalculate::Arx_TaxisNumArr(AcArray<int>& arr, int ascending) { exchangeSort(arr, ascending); }
void ArxCalculate::Arx_TaxisNumArr(AcGeDoubleArray& arr, int ascending) { exchangeSort(arr, ascending); }

int ArxCalculate::Arx_CalMostDou(AcGeDoubleArray arr, double& largest) {
  if (arr.isEmpty()) return -1;
  int index = 0;
  largest = arr[0];
  for (int i = 1; i < arr.length(); ++i) {
    if (arr[i] > largest) {
      largest = arr[i];
      index = i;
    }
  }
  return index;
}

double ArxCalculate::Arx_RoundDouble(double x, int digits) {
  if (digits < 0) digits = 0;
  const double f = std::pow(10.0, digits);
  const double scaled = x * f + 0.5;
  if (!std::isfinite(scaled) || !std::isfinite(f)) return x;
  // Truncation toward zero in floating point: the same value the 32-bit
  // conversion gave wherever it was defined, and defined everywhere else.
  return std::trunc(scaled) / f;
}

void ArxCalculate::Arx_converseIdArr(AcDbObjectIdArray& ids) {
  AcDbObjectIdArray reversed;
  for (int i = ids.length() - 1; i >= 0; --i) reversed.append(ids[i]);
  ids.removeAll();
  ids.append(reversed);
}
