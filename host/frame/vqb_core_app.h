// The application object: what the whole program shares and the libraries
// reach through it. One instance per process, reached through vqbApp().
//
// This is the toolkit-free core of the desktop program's application: the
// module handles of the libraries it loaded, the settings file, the flags the
// windows and libraries test. The desktop program and the headless session
// fill it the same way, so the command language and the script functions
// find the same things in both.
#pragma once

#include "platform/portable_types.h"

#include <cstdint>
#include <filesystem>
#include <string>

class QEL_EXPORT CVqbCoreApp {
public:
    CVqbCoreApp() = default;
    CVqbCoreApp(const CVqbCoreApp&) = delete;
    CVqbCoreApp& operator=(const CVqbCoreApp&) = delete;

    qel::ModuleHandle GetVqbDllInstance() const { return core_; }
    qel::ModuleHandle GetVqbGuiDllInstance() const { return targetGui_; }
    qel::ModuleHandle GetParlexDllInstance() const { return transport_; }
    // Null when no macro engine is loaded.
    qel::ModuleHandle GetYBEngineDllInstance() const { return macroEngine_; }

    void SetModules(qel::ModuleHandle core, qel::ModuleHandle targetGui, qel::ModuleHandle transport,
                    qel::ModuleHandle macroEngine);

    // The initialisation file every profile helper works on when it is given
    // no file of its own.
    const std::filesystem::path& ProfilePath() const { return profile_; }
    void SetProfileFile(std::filesystem::path profile) { profile_ = std::move(profile); }

    // The main window's platform handle, null while there is none (the
    // headless session has none).
    qel::WindowHandle GetMainWindow() const { return mainWindow_; }
    void SetMainWindow(qel::WindowHandle window) { mainWindow_ = window; }

    // 1 while start-up runs; windows and libraries skip work meant for later.
    int IsInitial() const { return initial_; }
    void SetInitial(int initial) { initial_ = initial; }

    // The request to end the program: the command language's exit command and
    // the display of a fatal error set it; start-up and script runs stop at
    // their next look at it.
    void SetQuitFlag(int quit) { quit_ = quit; }
    int GetQuitFlag() const { return quit_; }

private:
    qel::ModuleHandle core_ = nullptr;
    qel::ModuleHandle targetGui_ = nullptr;
    qel::ModuleHandle transport_ = nullptr;
    qel::ModuleHandle macroEngine_ = nullptr;
    std::filesystem::path profile_;
    qel::WindowHandle mainWindow_ = nullptr;
    int initial_ = 1;
    int quit_ = 0;
};

// The one application object of the process.
QEL_EXPORT CVqbCoreApp& vqbApp();
