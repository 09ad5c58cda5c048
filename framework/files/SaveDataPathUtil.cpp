/*
 * Builds full paths inside the app's data folder from relative ones and throws on paths that would
 * lead out of it.
 */
#include "framework/files/SaveDataPathUtil.h"

#include <filesystem>
#include <stdexcept>

#include "engine/platform/DataPaths.h"

namespace Pelmo::SaveDataPathUtil {

std::string GetFolderPath() { return engine::DataPaths::DataDir(); }

std::string MakeFullPath(const std::string& relativePath) {
    std::filesystem::path relative(relativePath);
    // On Windows "C:x" is not absolute yet has a root name, hence the separate test.
    if (relative.empty() || relative.is_absolute() || relative.has_root_name())
        throw std::invalid_argument("SaveDataPathUtil.MakeFullPath: \"" + relativePath + "\" is not a relative path");
    // Normalizing first lets "a/../b" pass as "b", while "a/../../b" becomes "../b" and throws.
    for (const auto& part : relative.lexically_normal())
        if (part == "..")
            throw std::invalid_argument("SaveDataPathUtil.MakeFullPath: \"" + relativePath +
                                        "\" leaves the data folder");
    return (std::filesystem::path(GetFolderPath()) / relative).string();
}

} // namespace Pelmo::SaveDataPathUtil
