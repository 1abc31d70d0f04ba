#pragma once

#include <cstdint>
#include <vector>

namespace AppAware {

// What one snapshot writer has to say about a backup.
struct WriterDocument {
  std::uint32_t WriterID = 0;
  std::vector<std::uint8_t> Meta;
};

// The system's own part in a backup, beside that of the applications. It hears of each stage.
class GenericBackupControl {
 public:
  virtual ~GenericBackupControl() = default;

  virtual void OnPrepare() = 0;
  virtual void OnCommit() = 0;
  virtual void OnDismiss() = 0;

  // Both arguments come in empty; what is put into them goes into the stage's result.
  virtual void OnAfterSnapshot(std::vector<std::uint8_t>& backup_document,
                               std::vector<WriterDocument>& writer_documents) = 0;
};

}  // namespace AppAware
