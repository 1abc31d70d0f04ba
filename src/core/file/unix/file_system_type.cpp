#include "core/file/unix/file_system_type.h"

#include <algorithm>
#include <iterator>
#include <string_view>

#include "core/include/file/ioctl.h"

namespace {

struct FileSystem {
  std::uint32_t type;
  std::string_view name;
};

// Every generation of ext shares one number.
constexpr FileSystem kFileSystems[] = {
    {0x2F, "qnx4fs"},          {0x1373, "devfs"},    {0x137D, "ext2"},     {0x137F, "minix"},
    {0x138F, "minix"},         {0x2468, "minix"},    {0x2478, "minix"},    {0x4244, "hfs"},
    {0x4D44, "vfat"},          {0x517B, "smbfs"},    {0x564C, "ncpfs"},    {0x6969, "nfs"},
    {0x7275, "romfs"},         {0x72B6, "jffs2"},    {0x9660, "isofs"},    {0x9FA0, "procfs"},
    {0x9FA1, "openprom"},      {0x9FA2, "usbfs"},    {0xADF5, "adfs"},     {0xADFF, "affs"},
    {0xEF51, "ext2"},          {0xEF53, "ext2"},     {0x11954, "ufs"},     {0x414A53, "efs"},
    {0x1021994, "tmpfs"},      {0x12FD16D, "xiafs"}, {0x12FF7B4, "xenix"}, {0x12FF7B5, "sysvfs"},
    {0x12FF7B6, "sysvfs"},     {0x12FF7B7, "coh"},   {0x15013346, "udf"},  {0x1BADFACE, "bfs"},
    {0x28CD3D45, "cramfs"},    {0x3153464A, "jfs"},  {0x42465331, "befs"}, {0x52654973, "reiserfs"},
    {0x5346544E, "ntfs"},      {0x58465342, "xfs"},  {0x73757245, "coda"}, {0x9123683E, "btrfs"},
    {0x958458F6, "hugetlbfs"}, {0xA501FCF5, "vxfs"}, {0xF995E849, "hpfs"}, {0xFF534D42, "cifs"},
};

static_assert(std::all_of(std::begin(kFileSystems), std::end(kFileSystems), [](FileSystem row) {
  return row.name.size() < sizeof(GetFileSystemTypeRequest::name) / sizeof(char16_t);
}));

}  // namespace

const char* FileSystemTypeName(std::uint32_t type) {
  for (const FileSystem& row : kFileSystems) {
    if (row.type == type) return row.name.data();
  }
  return "";
}
