#include "display/window_loader.h"

#include <dlfcn.h>

#include <filesystem>
#include <system_error>
#include <vector>

#include "display/window/window_module.h"

namespace mg {

namespace {

namespace fs = std::filesystem;

constexpr const char* kModuleName = "mathgallery-window.so";

// Where the module may be, from the folder of the running program: the installed
// layout first (its library folder beside bin/ under one prefix), then the build
// tree.
std::vector<fs::path> moduleCandidates() {
  std::error_code error;
  const fs::path program = fs::read_symlink("/proc/self/exe", error);
  if (error) return {};
  const fs::path folder = program.parent_path();
  return {(folder / MATHGALLERY_WINDOW_MODULE_DIR / kModuleName).lexically_normal(),
          folder / kModuleName};
}

// The module once loaded, for the rest of the process: the display it opens keeps
// its code in it. Null with `whyNot` set when it cannot be loaded.
void* loadModule(std::string& whyNot) {
  static void* module = nullptr;
  if (module) return module;
  const std::vector<fs::path> candidates = moduleCandidates();
  for (const fs::path& candidate : candidates) {
    std::error_code error;
    if (!fs::exists(candidate, error)) continue;
    // Every symbol bound now: a module that does not fit this program says so here,
    // not halfway through the show.
    module = dlopen(candidate.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module) whyNot = std::string("cannot load its module: ") + dlerror();
    return module;
  }
  whyNot = std::string("its module ") + kModuleName + " is in none of";
  for (const fs::path& candidate : candidates) {
    whyNot += ' ';
    whyNot += candidate.parent_path().native();
  }
  return nullptr;
}

}  // namespace

std::unique_ptr<Display> loadWindowDisplay(const Screen& screen, const WindowSettings& settings,
                                           std::string& whyNot) {
  void* module = loadModule(whyNot);
  if (!module) return nullptr;
  const auto open = reinterpret_cast<WindowModuleEntry>(dlsym(module, kWindowModuleEntry));
  if (!open) {
    whyNot = std::string("its module has no entry ") + kWindowModuleEntry;
    return nullptr;
  }
  return std::unique_ptr<Display>(open(screen, settings, whyNot));
}

}  // namespace mg
