// DirectoryLock holds an exclusive advisory lock on the current directory while
// it lives, so that two programs that keep files of fixed names there never share
// them. The directory itself is locked: no lock file appears beside the others.
#pragma once

class DirectoryLock {
 public:
  // Tries the lock at once, without waiting.
  DirectoryLock();
  ~DirectoryLock();
  DirectoryLock(const DirectoryLock&) = delete;
  DirectoryLock& operator=(const DirectoryLock&) = delete;

  // Another process holds the lock. A directory or file system that takes no
  // locks is not held by anyone: there is nothing to keep apart then.
  bool held_elsewhere() const { return held_elsewhere_; }
  // The directory may not be read, so it cannot be opened to be locked (it may be
  // written all the same): nothing would keep a second program out, on a file
  // system that takes locks.
  bool unreadable() const { return unreadable_; }

 private:
  int fd_ = -1;
  bool held_elsewhere_ = false;
  bool unreadable_ = false;
};
