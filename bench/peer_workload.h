// The workload that ../shared/bench-peers/gen.py writes, read by the
// benchmarks that run a peer beside the library on the same input: its
// folder (/tmp/bench-peers-data, or VARNOX_BENCH_DATA), the boundary
// (boundary.txt, "x y" per line, an open ring) and the binary files of
// float64 values (points.bin, large_lines.bin).
#pragma once

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace bench {

inline std::string workloadDir() {
  const char* env = std::getenv("VARNOX_BENCH_DATA");
  return env ? env : "/tmp/bench-peers-data";
}

// The boundary's vertices into x and y.
inline void readBoundary(std::vector<double>& x, std::vector<double>& y) {
  std::ifstream b(workloadDir() + "/boundary.txt");
  for (double px, py; b >> px >> py;) {
    x.push_back(px);
    y.push_back(py);
  }
}

// Every float64 of a workload file, in order.
inline std::vector<double> readDoubles(const std::string& name) {
  std::vector<double> out;
  std::ifstream f(workloadDir() + "/" + name, std::ios::binary);
  for (double v; f.read(reinterpret_cast<char*>(&v), sizeof v);) out.push_back(v);
  return out;
}

inline constexpr const char kNoWorkload[] =
    "no workload: run /usr/bin/python3 ../shared/bench-peers/gen.py /tmp/bench-peers-data first";

}  // namespace bench
