#pragma once

#include <cstdint>

#include "core/include/file/file_object.h"

// The file interfaces. In their names i is input, o output, s sized and r random access.
// Destroying a file closes it.

class i_file : public virtual file_object {
 public:
  // A short count without an error means the end of the file.
  virtual void Read(void* buffer, std::uint64_t size, std::uint64_t& count) = 0;

  // Reads all of `size`, or records "end of file".
  void Read(void* buffer, std::uint64_t size);
};

class o_file : public virtual file_object {
 public:
  // A short count without an error means that there is no more room.
  virtual void Write(const void* data, std::uint64_t size, std::uint64_t& count) = 0;
  virtual void Flush() {}

  // Writes all of `size`, or records "disk full".
  void Write(const void* data, std::uint64_t size);
};

class sized_file : public virtual file_object {
 public:
  virtual std::uint64_t Rewind() = 0;  // Gives the new position.
  virtual std::uint64_t GetSize() = 0;
};

class si_file : public i_file, public virtual sized_file {};

// Seeks give the new position. A locked range of length 0 reaches to the end of the file.
class raccess_file : public virtual sized_file {
 public:
  virtual std::uint64_t SeekSet(std::uint64_t offset) = 0;
  virtual std::uint64_t SeekCur(std::int64_t offset) = 0;
  virtual std::uint64_t SeekEnd(std::int64_t offset) = 0;
  virtual void Unlock(std::uint64_t offset, std::uint64_t length) = 0;

  std::uint64_t Rewind() override;
  std::uint64_t GetSize() override;
};

class ri_file : public si_file, public virtual raccess_file {
 public:
  virtual void LockShared(std::uint64_t offset, std::uint64_t length, bool wait) = 0;
};

class ro_file : public o_file, public virtual raccess_file {
 public:
  virtual void Truncate(std::uint64_t size) = 0;
  virtual void LockExclusive(std::uint64_t offset, std::uint64_t length, bool wait) = 0;
};

class rio_file : public ri_file, public ro_file {};
