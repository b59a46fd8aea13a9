#pragma once

// Full-size pictures of storyboard slides. Each is decoded once; the slide
// after the shown one is decoded ahead on a worker thread, so that a step
// forward usually only paints.

#include "core/visual/storyboard.h"

#include <QImage>

#include <future>
#include <string>
#include <vector>

namespace gestalo::ui {

// Decodes the picture at full size. Throws core::Error naming the picture
// (file path, or image name for a snapshot) when it cannot be read or
// decoded. Any thread.
QImage decodeSlidePicture(const core::SlidePictureSource& source, const std::string& imageName);

class SlidePictureLoader {
public:
    SlidePictureLoader() = default;
    // Waits for decodes under way.
    ~SlidePictureLoader();
    SlidePictureLoader(const SlidePictureLoader&) = delete;
    SlidePictureLoader& operator=(const SlidePictureLoader&) = delete;

    // The picture, taken from a decode started earlier when there is one
    // (waiting for it if it still runs). Throws as decodeSlidePicture.
    // Main thread.
    QImage load(const core::SlidePictureSource& source, const std::string& imageName);
    // Starts decoding in the background unless it is done or under way.
    // Main thread.
    void prefetch(const core::SlidePictureSource& source, const std::string& imageName);
    void clear();

private:
    struct Entry {
        std::string key;
        std::shared_future<QImage> picture;
    };
    static std::string keyOf(const core::SlidePictureSource& source);
    void remember(Entry entry);

    // The most recent first; a few full-size pictures at most.
    std::vector<Entry> m_entries;
};

} // namespace gestalo::ui
