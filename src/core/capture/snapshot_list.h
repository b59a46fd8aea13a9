#pragma once

#include "core/capture/snap_encoder.h"
#include "core/capture/snap_image.h"
#include "platform/screen_grabber.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>

namespace gestalo::core {

struct ProgramState;

// One screenshot with what the editor needs to know about it.
struct TSnap {
    std::string EventId;
    std::shared_ptr<SnapImage> SnapShoot;
    // Empty until the project is saved, then the index followed by ".jpg".
    std::string FileName;
    // Screen coordinates, not picture coordinates.
    int XMouse = 0;
    int YMouse = 0;
    // Hot area in screen pixels; all 0 when none is set.
    int X1 = 0;
    int Y1 = 0;
    int X2 = 0;
    int Y2 = 0;
    uint32_t Color = 0; // 0x00BBGGRR
    int IconNum = 0;
    int BeforeAfter = 0; // 0 at the event, 1 after it
    std::string Event;
    std::string EventFriendlyName;
};

// The screenshots of the open capture in the order they were taken; an
// entry's index is its image number. Entries are only appended, never moved,
// so references to them stay valid until clear(). Used on the main thread;
// the pictures inside are safe to share with other threads.
class BitmapList {
public:
    explicit BitmapList(SnapEncoder& encoder = SnapEncoder::shared())
        : m_encoder(encoder)
    {
    }

    size_t size() const { return m_snaps.size(); }
    bool empty() const { return m_snaps.empty(); }
    TSnap& operator[](size_t index) { return m_snaps[index]; }
    const TSnap& operator[](size_t index) const { return m_snaps[index]; }
    TSnap& back() { return m_snaps.back(); }
    auto begin() { return m_snaps.begin(); }
    auto end() { return m_snaps.end(); }
    auto begin() const { return m_snaps.begin(); }
    auto end() const { return m_snaps.end(); }

    // Appends the entry and queues its picture for encoding if it still
    // holds a frame.
    TSnap& append(TSnap snap);
    // Releases every entry and its picture; pictures still queued for
    // encoding are skipped.
    void clear() { m_snaps.clear(); }

    SnapEncoder& encoder() { return m_encoder; }

    // Called with each entry and its index right after it was appended, e.g.
    // to journal it.
    void setOnAppended(std::function<void(const TSnap&, size_t)> onAppended) { m_onAppended = std::move(onAppended); }

private:
    SnapEncoder& m_encoder;
    std::function<void(const TSnap&, size_t)> m_onAppended;
    std::deque<TSnap> m_snaps;
};

// Appends a snapshot of frame CB, to be encoded at the CompressionQuality of
// state as it is now. Encodes nothing itself: fit for the input path.
TSnap& PushBitmap(BitmapList& list, const ProgramState& state, const std::string& EventId, platform::Frame CB,
    const std::string& FN, int XM, int YM, int X1, int Y1, int X2, int Y2, uint32_t C, int Icon, int BF,
    const std::string& EventFriendlyName);
// Appends a snapshot of a picture that exists already, e.g. one read back
// from a project's JPEG file.
TSnap& PushBitmap(BitmapList& list, const std::string& EventId, std::shared_ptr<SnapImage> image, const std::string& FN,
    int XM, int YM, int X1, int Y1, int X2, int Y2, uint32_t C, int Icon, int BF, const std::string& EventFriendlyName);

// The desktop rectangle (x1, y1)-(x2, y2); empty when it has no area.
platform::Frame CaptureScreen(platform::ScreenGrabber& grabber, int x1, int y1, int x2, int y2);

// Takes a screenshot of RecordAreaRect now, with the pointer position, and
// appends it with no hot area and colour 255.
void TakeSnapShoot(const ProgramState& state, platform::ScreenGrabber& grabber, BitmapList& list,
    const std::string& EventId, int IconNum, int BF, const std::string& EventFriendlyName);
// Appends a screenshot of RecordAreaRect taken earlier, with the pointer
// position of that moment, as TakeSnapShoot would have.
void TakeSnapShootFrom(const ProgramState& state, BitmapList& list, platform::Frame frame, platform::Point pointer,
    const std::string& EventId, int IconNum, int BF, const std::string& EventFriendlyName);
// The same with the whole screen as the area.
void SelfTakeSnapShoot(const ProgramState& state, platform::ScreenGrabber& grabber, BitmapList& list,
    const std::string& EventId, int IconNum, int BF, const std::string& EventFriendlyName);

} // namespace gestalo::core
