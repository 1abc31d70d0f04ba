#pragma once

#include <cstddef>
#include <string>

#include "core/include/file/file.h"

// Gathers a writer's many small pieces, so that the output sees few writes.
class xml_output_buffer {
 public:
  explicit xml_output_buffer(o_file& output) : output_(output) {}

  // Append here.
  std::string& Bytes() { return bytes_; }

  void WriteWhenFull() {
    if (bytes_.size() >= kBlockSize) Write();
  }

  // A failure stays as the output's last error.
  void Write() {
    if (!bytes_.empty()) output_.Write(bytes_.data(), bytes_.size());
    bytes_.clear();
  }

 private:
  static constexpr std::size_t kBlockSize = 0x8000;

  o_file& output_;
  std::string bytes_;
};
