#include "ui/capture/recovery_offer.h"

#include "core/session/capture_session.h"

#include "core/capture/recording_journal.h"
#include "core/shell/error.h"
#include "core/storage/journal_recovery.h"
#include "ui/shell/app_context.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace gestalo::ui {

RecoveryOffer::RecoveryOffer(AppContext& context, QWidget* dialogParent)
    : QObject(dialogParent)
    , m_context(context)
    , m_dialogParent(dialogParent)
    , m_root(core::journal::defaultRoot())
{
    connect(qApp, &QCoreApplication::aboutToQuit, this, &RecoveryOffer::shutdown);
}

RecoveryOffer::~RecoveryOffer() { shutdown(); }

std::filesystem::path RecoveryOffer::currentJournal() const
{
    if (m_journal)
        return m_journal->folder();
    return m_claim ? m_claim->folder() : std::filesystem::path();
}

QString RecoveryOffer::recordingStarted(core::CaptureSession& session)
{
    release();
    try {
        m_journal = std::make_unique<core::RecordingJournal>(
            m_root, session.capture(), session.bitmapList(), session.reportLog(), m_context.state);
        m_capture = &session.capture();
        return {};
    } catch (const core::Error& error) {
        return "Recording without a recovery journal: " + QString::fromLocal8Bit(error.what());
    }
}

void RecoveryOffer::captureSaved(const core::Capture& capture)
{
    if (&capture != m_capture)
        return;
    if (m_journal)
        m_journal->remove();
    if (m_claim)
        m_claim->remove();
    m_journal.reset();
    m_claim.reset();
    m_capture = nullptr;
}

void RecoveryOffer::captureDiscarded(const core::Capture& capture)
{
    if (&capture != m_capture)
        return;
    QMessageBox box(QMessageBox::Question, QApplication::applicationName(),
        "Keep the recording so that it can be recovered at the next start?", QMessageBox::Yes | QMessageBox::No,
        m_dialogParent);
    box.setObjectName("KeepForRecovery");
    box.setDefaultButton(QMessageBox::No);
    if (box.exec() == QMessageBox::Yes)
        release();
    else
        captureSaved(capture); // gone, as after a save
}

void RecoveryOffer::captureClosed(const core::Capture& capture)
{
    if (&capture == m_capture)
        release();
}

void RecoveryOffer::shutdown() { release(); }

void RecoveryOffer::release()
{
    if (m_journal)
        m_journal->detach();
    m_journal.reset();
    m_claim.reset();
    m_capture = nullptr;
}

std::optional<core::RecoveredRecording> RecoveryOffer::askAboutInterrupted()
{
    for (const std::filesystem::path& folder : core::interruptedJournals(m_root)) {
        std::optional<core::RecoveredRecording> recording;
        try {
            recording = core::readJournal(folder);
        } catch (const core::Error&) {
            continue; // nothing in it to offer; "recover" still lists it
        }
        QMessageBox box(QMessageBox::Question, QApplication::applicationName(),
            QString::fromLocal8Bit(core::recoveryQuestion(*recording).c_str()), QMessageBox::NoButton, m_dialogParent);
        box.setObjectName("RecoveryOffer");
        QPushButton* recover = box.addButton("Recover", QMessageBox::AcceptRole);
        QPushButton* discard = box.addButton("Discard", QMessageBox::DestructiveRole);
        QPushButton* later = box.addButton("Later", QMessageBox::RejectRole);
        recover->setObjectName("Recover");
        discard->setObjectName("Discard");
        later->setObjectName("Later");
        box.setDefaultButton(recover);
        box.setEscapeButton(later);
        box.exec();
        if (box.clickedButton() == recover)
            return recording;
        if (box.clickedButton() == discard)
            if (auto claim = core::JournalClaim::claim(folder))
                claim->remove();
    }
    return std::nullopt;
}

void RecoveryOffer::adopt(const core::Capture& capture, const std::filesystem::path& folder)
{
    release();
    m_claim = core::JournalClaim::claim(folder);
    if (m_claim)
        m_capture = &capture;
}

} // namespace gestalo::ui
