#pragma once
// The program's assets folder changed by a test, restored when the scope ends.

#include <QString>

#include "ui/shell/assets.h"

namespace vexlora::test {

// The folder the program's assets are looked up in.
class ScopedBaseDir {
  public:
    explicit ScopedBaseDir(const QString& directory) : previous_(base_dir()) {
        set_base_dir(directory);
    }
    ~ScopedBaseDir() { set_base_dir(previous_); }
    ScopedBaseDir(const ScopedBaseDir&) = delete;
    ScopedBaseDir& operator=(const ScopedBaseDir&) = delete;

  private:
    QString previous_;
};

}  // namespace vexlora::test
