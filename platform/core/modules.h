#pragma once
#include <QFunctionPointer>
#include <QStringList>

// Parts of a program that need large libraries (the camera, web pages) are built as modules that
// load when first used, so that starting the program does not load those libraries.
namespace modules {

// The folders searched for a module, in order: the program's folder, then the build's module folder.
QStringList searchPath();

// A function of the module `name` (lib<name>.so), loading the module on first use; null, with
// the reason in *error, when the module or the function cannot be found.
QFunctionPointer resolve(const char* name, const char* function, QString* error = nullptr);

// The function as a typed pointer.
template <typename F>
F resolveAs(const char* name, const char* function, QString* error = nullptr) {
  return reinterpret_cast<F>(resolve(name, function, error));
}

}  // namespace modules
