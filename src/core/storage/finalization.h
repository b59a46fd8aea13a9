#pragma once

// Finalizing a project: removing from its "images" folder the snapshot
// images that no event uses as its before or after image. Only plain files
// named like the images a save writes (a number and ".jpg") are ever
// removed, only inside that folder, and only after the operator agreed to
// one summary of what goes.

#include "core/base/program_state.h"
#include "core/base/tree_node.h"
#include "core/capture/snapshot_list.h"
#include "core/storage/project_paths.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace gestalo::core {

// Why finalization cannot run now, or empty when it can: it needs an open
// capture window and a project saved or opened (a folder to act on).
std::string finalizationRefusal(bool captureOpen, const OpenProject& project);

// The image names the event tree's before="..." and after="..." texts hold,
// sorted and without repeats, letter case ignored. An empty value gives an
// empty name.
std::vector<std::string> GetUsedImages(const TreeNode& eventTree);

// Sorts and drops repeated names, letter case ignored.
void RemoveDuplicates(std::vector<std::string>& names);

// Asked once, before anything is deleted, when there are unused images:
// "N of M screenshots are named by no event and will be deleted" with N
// the unused and M all snapshot images of the folder. True deletes them all.
using ConfirmDeletion = std::function<bool(const std::string& summary)>;

// The summary the operator confirms.
std::string finalizeSummary(size_t unused, size_t total);

struct FinalizeResult {
    size_t total = 0; // snapshot images in the folder before
    std::vector<std::string> deleted; // image names, in number order
    std::vector<std::string> kept; // unused, but the operator said no
    std::vector<std::string> failures; // one message per image that could not be deleted
};

// Deletes the unused snapshot images of paths' "images" folder, in number
// order, once confirm agreed. Throws Error, deleting nothing, when the
// folder is missing, is a link or cannot be read.
FinalizeResult FinalizeProject(const ProjectPaths& paths, const TreeNode& eventTree, const ConfirmDeletion& confirm);

// Drops the pictures of deleted images from the list in memory, so that a
// later save writes their entries without bringing the files back.
void releaseDeletedImages(BitmapList& list, const std::vector<std::string>& deleted);

} // namespace gestalo::core
