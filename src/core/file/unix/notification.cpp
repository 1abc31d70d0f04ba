#include "core/file/unix/notification.h"

#include <cxxabi.h>
#include <pthread.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <ctime>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <string>
#include <utility>

#include "core/common/safe_assert.h"
#include "core/common/scope_exit.h"
#include "core/common/trace.h"
#include "core/file/file_errors.h"
#include "core/file/unix/posix_dir.h"

namespace {

constexpr Common::SourceFile kSource{"core/file/unix/notification"};

// Seconds and nanoseconds. No real time has negative nanoseconds.
using ModificationTime = std::pair<std::int64_t, std::int64_t>;
constexpr ModificationTime kNotSeenYet{0, -1};
constexpr ModificationTime kMissing{0, -2};

ModificationTime ReadModificationTime(const std::string& path) {
  struct stat status;
  if (stat(path.c_str(), &status) != 0) return kMissing;
  return {status.st_mtim.tv_sec, status.st_mtim.tv_nsec};
}

struct CallbackReleaser {
  void operator()(NotificationCallback* callback) const { callback->Release(); }
};

// Never released under the poller's mutex: the callback's destruction may destroy a directory.
using CallbackReference = std::unique_ptr<NotificationCallback, CallbackReleaser>;

CallbackReference Share(NotificationCallback& callback) {
  callback.AddReference();
  return CallbackReference(&callback);
}

}  // namespace

// One directory's notification. It has its own copy of the path because, during a callback, it can
// outlive that directory.
struct posix_dir::NotificationNode {
  explicit NotificationNode(std::string directory) : path(std::move(directory)) {}

  const std::string path;
  CallbackReference callback;
  ModificationTime seen = kNotSeenYet;
  std::int32_t references = 1;       // The directories that point here.
  NotificationNode* next = nullptr;  // Null while it is not in the ring.
  NotificationNode* previous = nullptr;
};

// The thread that looks at the armed directories in turn, each about once a second.
//
// Its one instance has nothing to construct or destroy, so static directories may use it at any
// time.
class DirectoryPoller {
 public:
  // False when the thread cannot be started.
  bool Enable(posix_dir& dir, NotificationCallback& callback) {
    CallbackReference reference = Share(callback);
    const std::lock_guard lock(mutex_);
    if (!dir.notification_) {
      if (!StartThread()) return false;
      dir.notification_ = new Node(dir.path_);
    }
    dir.notification_->callback.swap(reference);
    Queue(*dir.notification_);
    return true;
  }

  void Disable(posix_dir& dir) {
    std::unique_ptr<Node> unused;  // Outlives the lock.
    const std::lock_guard lock(mutex_);
    Node* const node = std::exchange(dir.notification_, nullptr);
    if (!node || --node->references != 0) return;
    Dequeue(*node);
    unused.reset(node);
  }

  void Rearm(posix_dir& dir) {
    const std::lock_guard lock(mutex_);
    if (dir.notification_) Queue(*dir.notification_);
  }

  void Stop() {
    std::unique_lock lock(mutex_);
    if (!thread_) return;
    if (head_) Common::SafeAssert("CurrentNotification == 0", kSource, __LINE__);
    if (count_ != 0) Common::SafeAssert("NotificationCount == 0", kSource, __LINE__);
    stopping_ = true;
    const pthread_t thread = *std::exchange(thread_, std::nullopt);
    pthread_cond_signal(&wake_);
    lock.unlock();
    if (pthread_join(thread, nullptr) != 0) Common::SafeAssert("!res", kSource, __LINE__);
  }

 private:
  using Node = posix_dir::NotificationNode;
  using Lock = std::unique_lock<std::mutex>;

  static constexpr std::chrono::milliseconds kRound{1000};
  static constexpr std::chrono::milliseconds kShortestPause{100};

  bool StartThread() {
    if (thread_) return true;
    pthread_t thread;
    if (pthread_create(&thread, nullptr, NotificationThread, this) != 0) return false;
    thread_ = thread;
    return true;
  }

  static void* NotificationThread(void* poller) {
    static_cast<DirectoryPoller*>(poller)->Run();
    return nullptr;
  }

  void Run() {
    Lock lock(mutex_);
    while (!stopping_) {
      if (!head_) {
        pthread_cond_wait(&wake_, mutex_.native_handle());
        continue;
      }
      Poll(*std::exchange(head_, head_->next), lock);
      if (head_ && !stopping_) Pause();
    }
  }

  void Poll(Node& node, Lock& lock) {
    const ModificationTime time = ReadModificationTime(node.path);
    if (node.seen == kNotSeenYet) node.seen = time;
    if (node.seen == time) return;

    std::optional<posix_dir> directory;
    try {
      directory.emplace(node.path);
    } catch (const std::bad_alloc&) {
      return;  // The next round finds the change again.
    }
    directory->notification_ = &node;
    ++node.references;
    node.seen = time;
    Dequeue(node);
    CallbackReference callback = Share(*node.callback);

    lock.unlock();
    try {
      callback->OnChange(*directory);
    } catch (const abi::__forced_unwind&) {
      throw;  // The thread is being cancelled, and must unwind to its end.
    } catch (...) {
      // The callback is another module's code, and nothing may leave this thread.
      Common::TraceCurrentException(Common::TraceLevel::HandledFailure, "a change notification");
    }
    callback.reset();
    directory.reset();
    lock.lock();
  }

  void Pause() {
    using namespace std::chrono;
    const nanoseconds end =
        system_clock::now().time_since_epoch() + std::max(kShortestPause, kRound / count_);
    const timespec deadline{duration_cast<seconds>(end).count(), (end % seconds(1)).count()};
    pthread_cond_timedwait(&wake_, mutex_.native_handle(), &deadline);
  }

  // At the end of the round.
  void Queue(Node& node) {
    if (node.next) return;
    ++count_;
    if (head_) {
      node.next = head_;
      node.previous = head_->previous;
      node.next->previous = node.previous->next = &node;
    } else {
      head_ = node.next = node.previous = &node;
      pthread_cond_signal(&wake_);
    }
  }

  void Dequeue(Node& node) {
    if (!node.next) return;
    --count_;
    if (head_ == &node) head_ = count_ != 0 ? node.next : nullptr;
    node.next->previous = node.previous;
    node.previous->next = node.next;
    node.next = node.previous = nullptr;
  }

  std::mutex mutex_;  // Guards the members below and every node.
  pthread_cond_t wake_ = PTHREAD_COND_INITIALIZER;
  std::optional<pthread_t> thread_;
  bool stopping_ = false;
  Node* head_ = nullptr;  // Of the ring of armed nodes: the next to be looked at.
  std::uint32_t count_ = 0;
};

namespace {

constinit DirectoryPoller poller;
const Common::ScopeExit stop_at_unload(StopNotificationThread);

}  // namespace

void StopNotificationThread() { poller.Stop(); }

void posix_dir::EnableNotification(NotificationCallback* callback) {
  ClearError();
  if (!callback) return poller.Disable(*this);

  const Common::LineTag location = kSource.At("EnableNotification", __LINE__);
  CatchNoMemory(*this, location, [&] {
    if (!poller.Enable(*this, *callback)) SetError(MakeFileError(FileErrors::Open, location));
  });
}

void posix_dir::RearmNotification() { poller.Rearm(*this); }
