/*
 * Sends requests to file and directory objects; answers come back in the request, and the error is
 * taken out of the object that served it.
 */
#include "core/file/requests.h"

Common::Error SendRequest(file_object& object, IoctlRequest& request) {
  object.IOCTL(request);
  return object.TakeError();
}

Common::Error GetUserFlagsByName(i_dir& dir, const char16_t* name, std::uint32_t& flags) {
  const auto file = Own(dir.OpenForRead(name, kShared));
  // The open failed, so the error lies with the directory, and `flags` stays unwritten.
  if (!file) return dir.TakeError();

  GetUserFlagsRequest request;
  Common::Error error = SendRequest(*file, request);
  // Copied even after a failure, so look at the error first.
  flags = request.flags;
  return error;
}

Common::Error SendSMFN(o_dir& dir, const char16_t* name, std::uint64_t value) {
  SetEntryNameFlagsRequest request{{}, name, value};
  return SendRequest(dir, request);
}

Common::Error SendSMUF(file_object& object, std::uint64_t value) {
  SetFileNameFlagsRequest request{{}, value};
  return SendRequest(object, request);
}

Common::Error SendGMFN(o_dir& dir, const char16_t* name, std::uint32_t& result) {
  GetNameFlagsRequest request{{}, name};
  Common::Error error = SendRequest(dir, request);
  result = request.result;
  return error;
}
