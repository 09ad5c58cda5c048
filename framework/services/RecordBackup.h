// Keeps a stored record that could not be read, so that the fresh record written in its place does not
// destroy it: the text goes under "<key>.Unreadable" (or "<key>.Unreadable.2", ... when that is taken by
// another text), is committed at once, and the key is logged.
#pragma once

#include <string>

namespace Pelmo::HyperCasual::RecordBackup {
// Returns the key the text was kept under.
std::string KeepUnreadable(const std::string& key, const std::string& text);
} // namespace Pelmo::HyperCasual::RecordBackup
