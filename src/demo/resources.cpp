/*
 * Finds demonstration pictures on disk: ResourceFolders lists folders relative to the executable,
 * LoadResourcePicture tries them in order, and PumpkinPicture keeps one loaded picture for the
 * process.
 */
#include "demo/resources.h"

#include <QCoreApplication>
#include <cstdio>
#include <system_error>

#ifndef DRIFTPANE_DEMO_INSTALLED_RESOURCES
// A build may define another path, taken relative to the executable's folder.
#define DRIFTPANE_DEMO_INSTALLED_RESOURCES "../share/driftpane/resources"
#endif

std::vector<std::filesystem::path> ResourceFolders() {
    std::vector<std::filesystem::path> folders;
    // Without an application object the executable's folder is unknown, so the list is empty and
    // loading reports none known.
    if (!QCoreApplication::instance()) return folders;
    const std::filesystem::path exeDir = QCoreApplication::applicationDirPath().toStdString();
    if (exeDir.empty()) return folders;
    folders.push_back(exeDir / "resources");
    folders.push_back((exeDir / DRIFTPANE_DEMO_INSTALLED_RESOURCES).lexically_normal());
    return folders;
}

host::PicturePtr LoadResourcePicture(const std::string& name, const std::vector<std::filesystem::path>& folders,
                                     std::string* error) {
    const std::string file = name + ".png";
    for (const auto& folder : folders) {
        const std::filesystem::path path = folder / file;
        std::error_code ec;
        // A missing path or a filesystem error moves on to the next folder.
        if (!std::filesystem::is_regular_file(path, ec)) continue;
        std::string why;
        if (host::PicturePtr p = host::Picture::FromFile(path.string(), &why)) return p;
        if (error) *error = "cannot read " + path.string() + (why.empty() ? "" : ": " + why);
        // The first existing file decides: when it cannot be read, later folders are not tried.
        return nullptr;
    }
    if (error) {
        std::string looked;
        for (const auto& folder : folders) looked += (looked.empty() ? "" : ", ") + folder.string();
        *error = "no file " + file + " in the resources folder" +
                 (looked.empty() ? std::string(" (none known)") : " (looked in " + looked + ")");
    }
    return nullptr;
}

host::PicturePtr PumpkinPicture() {
    static host::PicturePtr picture;
    // Only a loaded picture is kept, so after a failure the next call reads again.
    if (picture) return picture;
    std::string error;
    picture = LoadResourcePicture("PumpkinPicture", ResourceFolders(), &error);
    if (!picture) std::fprintf(stderr, "driftpane-demo: PumpkinPicture is not available: %s\n", error.c_str());
    return picture;
}
