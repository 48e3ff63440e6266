#pragma once
// The process-wide objects the editors of a process share (the mouse manager
// and the key focus): the first Acquire creates the object, the Release that
// balances the last Acquire deletes it. The lock guards the instance, the
// count and the object's own fields; the object's users call handlers
// outside it.
#include <mutex>

template <class T>
class CVruShared {
 public:
  static std::recursive_mutex& Lock()
  {
    static std::recursive_mutex lock;
    return lock;
  }

  // Counts every call; true when the instance exists.
  static bool Acquire()
  {
    std::lock_guard<std::recursive_mutex> lock(Lock());
    if (!instance_) instance_ = new T();
    ++count_;
    return instance_ != nullptr;
  }

  // False when called more often than Acquire. The instance is deleted
  // outside the lock, so its destructor may take it.
  static bool Release()
  {
    T* doomed = nullptr;
    {
      std::lock_guard<std::recursive_mutex> lock(Lock());
      if (count_ <= 0) return false;
      if (--count_ == 0) {
        doomed = instance_;
        instance_ = nullptr;
      }
    }
    delete doomed;
    return true;
  }

  static T* Instance()
  {
    std::lock_guard<std::recursive_mutex> lock(Lock());
    return instance_;
  }

  static int Count()
  {
    std::lock_guard<std::recursive_mutex> lock(Lock());
    return count_;
  }

 private:
  static inline T* instance_ = nullptr;
  static inline int count_ = 0;
};
