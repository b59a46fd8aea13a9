#pragma once

// What one recording writes into: the stores of one capture. A recorder is
// given its target when it starts and keeps it to the end, so events never
// land in whichever capture happens to be active.

namespace gestalo::core {

class BitmapList;
class Capture;
class ReportLog;

struct RecordingTarget {
    Capture& capture;
    BitmapList& bitmapList;
    ReportLog& reportLog;
};

} // namespace gestalo::core
