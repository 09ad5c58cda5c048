// Paths of files the app keeps in its persistent data folder.
#pragma once

#include <string>

namespace Pelmo::SaveDataPathUtil {
std::string GetFolderPath();
// The folder joined with `relativePath`. Throws std::invalid_argument for an absolute path or one that
// climbs out of the folder ("..").
std::string MakeFullPath(const std::string& relativePath);
} // namespace Pelmo::SaveDataPathUtil
