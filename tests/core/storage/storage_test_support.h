#pragma once

// A temporary folder per test and a small capture to save into it.

#include "core/base/atomic_file.h"
#include "core/capture/capture.h"
#include "core/capture/jpeg_codec.h"
#include "core/capture/snapshot_list.h"
#include "core/capture/synthetic_frame.h"

#include <gtest/gtest.h>

#include <linux/capability.h>
#include <sched.h>
#include <stdlib.h>
#include <sys/mount.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace gestalo::testing_support {

namespace fs = std::filesystem;

class TempFolder {
public:
    TempFolder()
    {
        std::string pattern = (fs::temp_directory_path() / "gestalo-storage-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            throw std::runtime_error("mkdtemp failed");
        m_path = pattern;
    }
    ~TempFolder()
    {
        std::error_code ec;
        fs::permissions(m_path, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(m_path, ec);
    }
    const fs::path& path() const { return m_path; }

private:
    fs::path m_path;
};

// Makes a folder unwritable while it lives, for root too, which ignores
// permission bits: as root a read-only bind mount of the folder in a mount
// namespace private to this test process, or, where mounting is not
// allowed (a container without CAP_SYS_ADMIN), the permission bits with the
// capability that overrides them dropped from this thread. Throws when
// neither can be done: a test that cannot set it up fails.
class ReadOnlyFolder {
public:
    explicit ReadOnlyFolder(const fs::path& folder)
        : m_folder(folder)
        , m_mounted(::geteuid() == 0 && mountReadOnly(folder))
    {
        if (m_mounted)
            return;
        fs::permissions(m_folder, fs::perms::owner_write, fs::perm_options::remove);
        if (::geteuid() == 0)
            setPermissionOverride(false);
    }
    ~ReadOnlyFolder()
    {
        if (m_mounted) {
            ::umount2(m_folder.c_str(), MNT_DETACH);
            return;
        }
        if (::geteuid() == 0)
            setPermissionOverride(true);
        fs::permissions(m_folder, fs::perms::owner_write, fs::perm_options::add);
    }
    ReadOnlyFolder(const ReadOnlyFolder&) = delete;
    ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;

    // What the system says when a file is created in the folder.
    std::string reason() const { return m_mounted ? "Read-only file system" : "Permission denied"; }

private:
    static void check(long result, const char* what)
    {
        if (result != 0)
            throw std::runtime_error(std::string(what) + " failed: " + std::strerror(errno));
    }

    // False when this process may not mount.
    static bool mountReadOnly(const fs::path& folder)
    {
        // Once per process; mounts made afterwards stay invisible to the system.
        static const bool privateNamespace
            = ::unshare(CLONE_NEWNS) == 0 && ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
        if (!privateNamespace)
            return false;
        check(::mount(folder.c_str(), folder.c_str(), nullptr, MS_BIND, nullptr), "bind mount");
        check(
            ::mount(nullptr, folder.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr), "read-only remount");
        return true;
    }

    // Capabilities belong to the thread: the writes under test happen on it.
    static void setPermissionOverride(bool on)
    {
        __user_cap_header_struct header { _LINUX_CAPABILITY_VERSION_3, 0 };
        __user_cap_data_struct data[2] {};
        check(::syscall(SYS_capget, &header, data), "capget");
        const uint32_t bit = 1u << (CAP_DAC_OVERRIDE % 32);
        __user_cap_data_struct& word = data[CAP_DAC_OVERRIDE / 32];
        word.effective = on ? word.effective | (word.permitted & bit) : word.effective & ~bit;
        check(::syscall(SYS_capset, &header, data), "capset");
    }

    fs::path m_folder;
    bool m_mounted;
};

inline std::string fileText(const fs::path& path) { return core::readTextFile(path, size_t { 1 } << 30); }

inline std::vector<uint8_t> fileBytes(const fs::path& path) { return core::readFileBytes(path, size_t { 1 } << 30); }

inline void putFile(const fs::path& path, std::string_view text)
{
    fs::create_directories(path.parent_path());
    core::writeFileAtomically(path, text, core::FileSync::None);
}

// Every entry below folder with the size and modification time of files, to
// show that nothing there changed. Folder times are left out: a temporary
// file made and removed again changes them.
inline std::map<std::string, std::pair<uintmax_t, fs::file_time_type>> folderState(const fs::path& folder)
{
    std::map<std::string, std::pair<uintmax_t, fs::file_time_type>> state;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        const bool file = entry.is_regular_file();
        state[fs::relative(entry.path(), folder).string()]
            = { file ? entry.file_size() : 0, file ? entry.last_write_time() : fs::file_time_type() };
    }
    return state;
}

// A 2 x 1 bitmap of 16 bits a pixel, which the project's own reader does not read.
inline std::string sixteenBitBitmap()
{
    std::string bmp = "BM";
    auto put = [&bmp](uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i)
            bmp += static_cast<char>((value >> (8 * i)) & 0xff);
    };
    put(58, 4), put(0, 4), put(54, 4); // file size, reserved, pixel offset
    put(40, 4), put(2, 4), put(1, 4), put(1, 2), put(16, 2), put(0, 4), put(4, 4); // info header
    put(0, 4), put(0, 4), put(0, 4), put(0, 4);
    put(0x7c00, 2), put(0x001f, 2); // red, blue (5-5-5)
    return bmp;
}

// Two events, three snapshots, a task tree and a preview of odd width: the
// smallest capture that shows every part of a save.
struct SmallCapture {
    core::Capture capture;
    core::SnapEncoder encoder;
    core::BitmapList list { encoder };
    std::vector<std::string> logLines { "<SimulationReport>", "<simActions>", "</simActions>", "</SimulationReport>" };

    SmallCapture()
    {
        capture.setSimulationLines({
            "<simulation id=\"77\" name=\"Demo\"  x=\"10\" y=\"20\" w=\"5\" h=\"3\" description=\"A demo\" "
            "resw=\"1920\" resh=\"1080\">",
            "<task id=\"task1\" event=\"LeftButtonDown\" x=\"12\" y=\"21\" time=\"120\"/>",
            "<task id=\"task2\" event=\"KeyDown\" key=\"65\" time=\"300\"/>",
        });
        auto& e1 = capture.eventTree().addChild("event");
        e1.addChild("id=\"event1\"");
        e1.addChild("type=\"LeftButtonDown\"");
        e1.addChild("before=\"0.jpg\"");
        auto& e2 = capture.eventTree().addChild("event");
        e2.addChild("id=\"event2\"");
        auto& task = capture.taskTree().addChild("Log in");
        task.addChild("Type name").addChild("event");
        capture.setPreview(syntheticFrame(5, 3, 8));
        addSnap("event1", 0, 12, 21, 0x0000FF);
        addSnap("event1", 1, 12, 21, 0x00123456);
        addSnap("event2", 0, -4, 7, 0xFF00000F);
        list[1].X1 = 1;
        list[1].Y1 = -2;
        list[1].X2 = 30;
        list[1].Y2 = 40;
    }

    void addSnap(const std::string& eventId, int bf, int x, int y, uint32_t color)
    {
        const int n = static_cast<int>(list.size());
        auto image = core::SnapImage::fromJpeg(core::encodeJpeg(syntheticFrame(16 + n, 8 + n), 75));
        core::PushBitmap(
            list, eventId, image, "", x, y, 0, 0, 0, 0, color, 3 + n, bf, bf ? "LeftButtonUp" : "LeftButtonDown");
    }
};

} // namespace gestalo::testing_support
