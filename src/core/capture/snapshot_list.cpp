#include "core/capture/snapshot_list.h"

#include "core/base/program_state.h"

#include <utility>

namespace gestalo::core {

namespace {

constexpr uint32_t kHotAreaRed = 255;

void takeSnapShootOf(const ProgramState& state, platform::ScreenGrabber& grabber, BitmapList& list, int x1, int y1,
    int x2, int y2, const std::string& EventId, int IconNum, int BF, const std::string& EventFriendlyName)
{
    const platform::Point pointer = grabber.pointerPosition();
    PushBitmap(list, state, EventId, CaptureScreen(grabber, x1, y1, x2, y2), std::string(), pointer.x, pointer.y, 0, 0,
        0, 0, kHotAreaRed, IconNum, BF, EventFriendlyName);
}

} // namespace

TSnap& BitmapList::append(TSnap snap)
{
    TSnap& added = m_snaps.emplace_back(std::move(snap));
    if (added.SnapShoot && !added.SnapShoot->isEncoded())
        m_encoder.enqueue(added.SnapShoot);
    if (m_onAppended)
        m_onAppended(added, m_snaps.size() - 1);
    return added;
}

TSnap& PushBitmap(BitmapList& list, const ProgramState& state, const std::string& EventId, platform::Frame CB,
    const std::string& FN, int XM, int YM, int X1, int Y1, int X2, int Y2, uint32_t C, int Icon, int BF,
    const std::string& EventFriendlyName)
{
    return PushBitmap(list, EventId, SnapImage::fromFrame(std::move(CB), state.CompressionQuality), FN, XM, YM, X1, Y1,
        X2, Y2, C, Icon, BF, EventFriendlyName);
}

TSnap& PushBitmap(BitmapList& list, const std::string& EventId, std::shared_ptr<SnapImage> image, const std::string& FN,
    int XM, int YM, int X1, int Y1, int X2, int Y2, uint32_t C, int Icon, int BF, const std::string& EventFriendlyName)
{
    TSnap snap;
    snap.EventId = EventId;
    snap.SnapShoot = std::move(image);
    snap.FileName = FN;
    snap.XMouse = XM;
    snap.YMouse = YM;
    snap.X1 = X1;
    snap.Y1 = Y1;
    snap.X2 = X2;
    snap.Y2 = Y2;
    snap.Color = C;
    snap.IconNum = Icon;
    snap.BeforeAfter = BF;
    snap.EventFriendlyName = EventFriendlyName;
    return list.append(std::move(snap));
}

platform::Frame CaptureScreen(platform::ScreenGrabber& grabber, int x1, int y1, int x2, int y2)
{
    if (x2 <= x1 || y2 <= y1)
        return {};
    return grabber.grab(x1, y1, x2, y2);
}

void TakeSnapShoot(const ProgramState& state, platform::ScreenGrabber& grabber, BitmapList& list,
    const std::string& EventId, int IconNum, int BF, const std::string& EventFriendlyName)
{
    const Rect& area = state.RecordAreaRect;
    takeSnapShootOf(state, grabber, list, static_cast<int>(area.Left), static_cast<int>(area.Top),
        static_cast<int>(area.Right), static_cast<int>(area.Bottom), EventId, IconNum, BF, EventFriendlyName);
}

void TakeSnapShootFrom(const ProgramState& state, BitmapList& list, platform::Frame frame, platform::Point pointer,
    const std::string& EventId, int IconNum, int BF, const std::string& EventFriendlyName)
{
    PushBitmap(list, state, EventId, std::move(frame), std::string(), pointer.x, pointer.y, 0, 0, 0, 0, kHotAreaRed,
        IconNum, BF, EventFriendlyName);
}

void SelfTakeSnapShoot(const ProgramState& state, platform::ScreenGrabber& grabber, BitmapList& list,
    const std::string& EventId, int IconNum, int BF, const std::string& EventFriendlyName)
{
    const platform::Size screen = grabber.screenSize();
    takeSnapShootOf(state, grabber, list, 0, 0, screen.width, screen.height, EventId, IconNum, BF, EventFriendlyName);
}

} // namespace gestalo::core
