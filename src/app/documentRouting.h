#pragma once

#include <filesystem>
#include <string>

// Which window opens a file, decided by its content and extension: a design document (a
// package folder) opens a document window, an .icns or .ico file the icon file viewer, and
// anything else is not opened.
enum class documentRoute : int { designDocument = 0, icnsFile = 1, icoFile = 2, ignored = 3 };

documentRoute routeForFile(const std::filesystem::path& file);
// The type identifier the viewer reads the file as (empty for the other routes).
std::string viewerTypeIdentifier(documentRoute route);
// Why a file is not opened, for a start that hands its files to the running editor and must
// say so itself: empty when its window would take it (a design document is read by its window,
// which says why when it cannot; an .icns or .ico file must read).
std::string refusalReason(const std::filesystem::path& file);
