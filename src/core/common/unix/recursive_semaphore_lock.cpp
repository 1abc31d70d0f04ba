#include "core/common/recursive_semaphore_lock.h"

#include <sched.h>

#include <new>

namespace Common {
namespace {

// Stands in the place of the semaphore while the owner decides whether to free it.
constinit sem_t teardown_mark{};

void DestroySemaphore(sem_t* semaphore) {
  if (semaphore) sem_destroy(semaphore);
  delete semaphore;
}

}  // namespace

RecursiveSemaphoreLock::~RecursiveSemaphoreLock() {
  Lock();
  torn_down_ = true;
  TearDown();
  Unlock();
}

void RecursiveSemaphoreLock::Lock() {
  const pthread_t self = pthread_self();
  const bool was_held = count_.fetch_add(1) != 0;
  if (was_held && owner_ == self) {
    ++depth_;
  } else {
    if (was_held) {
      sem_t* const semaphore = GetSemaphore();
      while (sem_wait(semaphore) != 0) continue;
    }
    depth_ = 1;
    owner_ = self;
  }
  if (torn_down_) TearDown();
}

void RecursiveSemaphoreLock::Unlock() {
  const bool releases = --depth_ == 0;
  if (releases) owner_ = 0;
  if (count_.fetch_sub(1) > 1 && releases) sem_post(GetSemaphore());
}

// The caller is already counted and cannot back out, so this waits for memory rather than fail.
sem_t* RecursiveSemaphoreLock::GetSemaphore() {
  for (;; sched_yield()) {
    sem_t* published = semaphore_;
    if (published == &teardown_mark) continue;
    if (published) return published;

    auto* const created = new (std::nothrow) sem_t;
    if (!created) continue;
    sem_init(created, 0, 0);
    if (semaphore_.compare_exchange_strong(published, created)) return created;
    DestroySemaphore(created);
  }
}

void RecursiveSemaphoreLock::TearDown() {
  sem_t* const semaphore = semaphore_.exchange(&teardown_mark);
  const bool has_waiters = depth_ < count_;
  semaphore_ = has_waiters ? semaphore : nullptr;
  if (!has_waiters) DestroySemaphore(semaphore);
}

}  // namespace Common
