#pragma once

#include <map>
#include <string>
#include <vector>

#include "core/bundle.hpp"

namespace tolvex::test {

// A bundle made in the test from plain texts; entries named in `damaged` hold a broken stream.
class BundleFixture {
 public:
  explicit BundleFixture(const std::map<std::string, std::string>& files, const std::vector<std::string>& damaged = {});
  BundleFixture(const BundleFixture&) = delete;
  BundleFixture& operator=(const BundleFixture&) = delete;
  const core::Bundle& bundle() const { return bundle_; }

 private:
  std::vector<std::string> keys_;
  std::vector<std::vector<std::uint8_t>> streams_;
  std::vector<core::BundleEntry> entries_;
  core::Bundle bundle_{{}};
};

std::vector<std::uint8_t> brotli_compress(const std::string& plain);

}  // namespace tolvex::test
