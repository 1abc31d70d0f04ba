#include "core/include/file/dir.h"

#include <cstddef>

#include "core/file/file_errors.h"

namespace {

constexpr Common::SourceFile kInterface{"core/include/file/dir"};
constexpr Common::SourceFile kSource{"core/file/dir"};

// The result is what a factory has to return.
std::nullptr_t Refuse(file_object& dir, Common::LineTag location) {
  dir.SetError(MakeFileError(FileErrors::NotSupported, location));
  return nullptr;
}

}  // namespace

i_dir* i_dir::OpenSpecialDir(SpecialDir) {
  return Refuse(*this, kInterface.At("OpenSpecialDir", __LINE__));
}

void i_dir::GetDriveSize(std::uint64_t& total, std::uint64_t& free, std::uint64_t& available) {
  total = free = available = 0;
  Refuse(*this, kSource.At("GetDriveSize", __LINE__));
}

void i_dir::GetVolumeLabel(char16_t* buffer, std::uint32_t size) {
  if (size != 0) buffer[0] = 0;
  Refuse(*this, kSource.At("GetVolumeLabel", __LINE__));
}

void i_dir::IOCTL(IoctlRequest&) { Refuse(*this, kInterface.At("IOCTL", __LINE__)); }

void i_dir::EnableNotification(NotificationCallback*) {
  Refuse(*this, kInterface.At("EnableNotification", __LINE__));
}

std::pair<i_dir*, file_identifier*> i_dir::ResolveSymLinks(const file_identifier* entry) {
  auto dir = Own(OpenDir(u"."));
  if (HasError() || !entry) return {dir.release(), nullptr};

  file_identifier* const clone = entry->Clone();
  if (!clone) {
    SetError(MakeFileError(FileErrors::NoMemory, kSource.At("ResolveSymLinks", __LINE__)));
    return {nullptr, nullptr};
  }
  return {dir.release(), clone};
}

si_dir* si_dir::OpenSpecialDir(SpecialDir) {
  return Refuse(*this, kInterface.At("OpenSpecialDir", __LINE__));
}

ri_dir* ri_dir::OpenSpecialDir(SpecialDir) {
  return Refuse(*this, kInterface.At("OpenSpecialDir", __LINE__));
}

rio_dir* rio_dir::OpenSpecialDir(SpecialDir) {
  return Refuse(*this, kInterface.At("OpenSpecialDir", __LINE__));
}

void o_dir::CreateHardLink(const char16_t*, const char16_t*) {
  Refuse(*this, kInterface.At("CreateHardLink", __LINE__));
}

void o_dir::CreateSymLink(const char16_t*, const char16_t*) {
  Refuse(*this, kInterface.At("CreateSymLink", __LINE__));
}

void o_dir::SetAccessRights(const char16_t*, const AccessRights*) {
  Refuse(*this, kInterface.At("SetAccessRights", __LINE__));
}

void o_dir::SetDOSAttributes(const char16_t*, std::uint32_t) {
  Refuse(*this, kInterface.At("SetDOSAttributes", __LINE__));
}

void o_dir::SetUnixPermissions(const char16_t*, std::uint32_t) {
  Refuse(*this, kInterface.At("SetUnixPermissions", __LINE__));
}

void o_dir::SetUnixOwner(const char16_t*, std::uint32_t, std::uint32_t) {
  Refuse(*this, kInterface.At("SetUnixOwner", __LINE__));
}

void o_dir::CreateDeviceNode(const char16_t*, EntryKind, std::uint32_t, std::uint32_t,
                             std::uint32_t) {
  Refuse(*this, kInterface.At("CreateDeviceNode", __LINE__));
}

void o_dir::IOCTL(IoctlRequest&) { Refuse(*this, kInterface.At("IOCTL", __LINE__)); }
