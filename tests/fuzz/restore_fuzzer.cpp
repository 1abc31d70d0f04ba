// Restores any sequence of streams into one directory, and checks that nothing beside it changes
// and that no half-written file stays behind.
//
// An input is a sequence of entries: a byte that picks the name, a byte of request flags, and
// chunks (a type byte, a size byte, the payload) up to a zero type.
//
// This may run as root against a broken restore. Names and link targets therefore come from fixed
// lists that lead no further than the scratch directory, and no real device node is made.

#include <sys/stat.h>
#include <sys/xattr.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <map>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>

#include "core/file/file_errors.h"
#include "core/file/memory_chunk_stream.h"
#include "core/file/unix/posix_dir.h"
#include "support/files.h"

namespace {

namespace fs = std::filesystem;

constexpr const char16_t* kNames[] = {
    u"a", u"b", u"a/file", u"a/new", u"a/../b", u"hard", u".", u"..", u"../outside/file",
};

class HarmlessDir final : public posix_dir {
 public:
  explicit HarmlessDir(const fs::path& scratch)
      : posix_dir(scratch / "inside"), scratch_(scratch) {}

  void CreateSymLink(const char16_t* link, const char16_t* target) override {
    constexpr const char* kDecoys[] = {"outside", "outside/file", "outside/missing"};
    const char* decoy = kDecoys[Common::StringView(target).size() % std::size(kDecoys)];
    posix_dir::CreateSymLink(link, (scratch_ / decoy).u16string().c_str());
  }

  void CreateDeviceNode(const char16_t* name, EntryKind, std::uint32_t mode, std::uint32_t,
                        std::uint32_t) override {
    posix_dir::CreateDeviceNode(name, EntryKind::Socket, mode, 0, 0);
  }

 private:
  const fs::path scratch_;
};

auto Describe(const fs::path& path) {
  struct stat status {};
  lstat(path.c_str(), &status);
  return std::tuple(status.st_ino, status.st_mode, status.st_uid, status.st_gid,
                    status.st_mtim.tv_sec, status.st_mtim.tv_nsec,
                    llistxattr(path.c_str(), nullptr, 0),
                    S_ISREG(status.st_mode) ? Testing::ReadFile(path) : "");
}

// A file is written under a name of its own until it is complete, and no restore may leave one.
bool HasStagedFile(const fs::path& inside) {
  constexpr auto kOptions = fs::directory_options::skip_permission_denied;
  for (fs::recursive_directory_iterator entry(inside, kOptions), end; entry != end; ++entry) {
    if (entry->path().filename().string().starts_with(".restoring-")) return true;
  }
  return false;
}

auto SurveyOutside(const fs::path& scratch) {
  std::map entries{std::pair(scratch, Describe(scratch))};
  for (fs::recursive_directory_iterator entry(scratch), end; entry != end; ++entry) {
    if (entry->path() == scratch / "inside") {
      entry.disable_recursion_pending();
    } else {
      entries.emplace(entry->path(), Describe(entry->path()));
    }
  }
  return entries;
}

std::uint8_t TakeByte(std::string_view& input) {
  if (input.empty()) return 0;
  const char byte = input.front();
  input.remove_prefix(1);
  return byte;
}

Testing::Chunks TakeChunks(std::string_view& input) {
  Testing::Chunks chunks;
  while (const std::uint8_t type = TakeByte(input)) {
    const std::size_t size = TakeByte(input);
    chunks.push_back({type, std::string(input.substr(0, size))});
    input.remove_prefix(chunks.back().payload.size());
  }
  return chunks;
}

// A stream may close a directory to its owner, who must be able to remove it.
void OpenUp(const fs::path& path) {
  if (!fs::is_directory(fs::symlink_status(path))) return;
  fs::permissions(path, fs::perms::owner_all);
  for (const fs::path& child : fs::directory_iterator(path)) OpenUp(child);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // An unknown entry type is reported, with a stack, and is no finding.
  [[maybe_unused]] static const int quiet = setenv("TARVOLIN_SAFE_ASSERT", "none", 1);

  // One level down, so that no stream can open the private temporary directory to other users.
  const Testing::TempDir temporary;
  const fs::path scratch = temporary / "scratch";
  Testing::WriteFile(scratch / "outside/file", "precious");
  fs::create_directory(scratch / "inside");
  fs::create_hard_link(scratch / "outside/file", scratch / "inside/hard");
  const auto before = SurveyOutside(scratch);

  HarmlessDir dir(scratch);
  for (std::string_view input(reinterpret_cast<const char*>(data), size); !input.empty();) {
    const char16_t* name = kNames[TakeByte(input) % std::size(kNames)];
    const std::uint32_t flags = TakeByte(input);
    Testing::MemoryChunkStream stream(TakeChunks(input));
    const Common::Error error = Testing::Restore(dir, name, {&stream, nullptr, flags});
    if (error && error.Code() != FileErrors::Restore) std::abort();
    if (HasStagedFile(scratch / "inside")) std::abort();
  }

  if (SurveyOutside(scratch) != before) std::abort();
  OpenUp(scratch / "inside");
  return 0;
}
