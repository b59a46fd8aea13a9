#include "core/capture/capture.h"

#include "core/capture/event_records.h"

#include <algorithm>

namespace gestalo::core {

Capture::Capture() = default;
Capture::~Capture() = default;

void Capture::addListener(CaptureListener& listener)
{
    if (std::find(m_listeners.begin(), m_listeners.end(), &listener) == m_listeners.end())
        m_listeners.push_back(&listener);
}

void Capture::removeListener(CaptureListener& listener)
{
    m_listeners.erase(std::remove(m_listeners.begin(), m_listeners.end(), &listener), m_listeners.end());
}

template <class F> void Capture::notify(F&& f)
{
    // A listener may remove itself while being told.
    const auto listeners = m_listeners;
    for (CaptureListener* l : listeners)
        f(*l);
}

TreeNode& Capture::appendEventNode(std::unique_ptr<TreeNode> node)
{
    const int row = m_eventTree.childCount();
    notify([row](CaptureListener& l) { l.eventNodeAboutToBeAdded(row); });
    TreeNode& added = m_eventTree.addChild(std::move(node));
    notify([&added](CaptureListener& l) { l.eventNodeAdded(added); });
    return added;
}

void Capture::clearEventTree()
{
    m_eventTree.clearChildren();
    notifyEventTreeReset();
}

void Capture::notifyEventNodeChanged(TreeNode& node)
{
    notify([&node](CaptureListener& l) { l.eventNodeChanged(node); });
}

void Capture::notifyEventTreeReset()
{
    notify([](CaptureListener& l) { l.eventTreeReset(); });
}

void Capture::appendActivityLine(std::string line)
{
    m_memoActivity.push_back(std::move(line));
    notify([this](CaptureListener& l) { l.activityLineAdded(m_memoActivity.back()); });
}

void Capture::setActivityLines(std::vector<std::string> lines)
{
    m_memoActivity = std::move(lines);
    notify([](CaptureListener& l) { l.activityReset(); });
}

void Capture::appendSimulationLine(std::string line)
{
    m_simulationLines.push_back(std::move(line));
    notify([this](CaptureListener& l) { l.simulationLineAdded(m_simulationLines.back()); });
}

void Capture::setSimulationLines(std::vector<std::string> lines)
{
    m_simulationLines = std::move(lines);
    notify([](CaptureListener& l) { l.simulationReset(); });
}

bool Capture::appendClosingLineIfMissing()
{
    if (!m_simulationLines.empty() && m_simulationLines.back() == kSimulationClosingLine)
        return false;
    appendSimulationLine(std::string(kSimulationClosingLine));
    return true;
}

void Capture::notifyLabelsChanged()
{
    notify([](CaptureListener& l) { l.labelsChanged(); });
}

void Capture::notifyEventIconsChanged()
{
    notify([](CaptureListener& l) { l.eventIconsChanged(); });
}

void Capture::notifyModifiedChanged()
{
    notify([](CaptureListener& l) { l.modifiedChanged(); });
}

void Capture::setPreview(platform::Frame frame)
{
    m_preview = std::move(frame);
    notify([](CaptureListener& l) { l.previewChanged(); });
}

void Capture::notifyTaskTreeReset()
{
    notify([](CaptureListener& l) { l.taskTreeReset(); });
}

} // namespace gestalo::core
