// The mounted file systems, shown as the program's drives.
//
// The drive list holds the file systems a user keeps files on: "/" and every
// mount of a block device or a network share, without the system's own trees,
// image mounts and duplicate views of one file system. "/" comes first, the
// others follow sorted by mount point, and the list gives them the letters
// C, D, ... Z in that order.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kardeno {

// One line of /proc/self/mountinfo. Paths are unescaped ("\040" is a space).
struct TMountEntry {
    unsigned Major = 0;
    unsigned Minor = 0;
    std::string Root;       // the directory of the file system seen at the mount point
    std::string MountPoint; // where it is seen
    std::string Options;    // the mount's own options ("rw,nosuid,...")
    std::string FsType;     // "ext4", "fuse.sshfs", ...
    std::string Source;     // "/dev/sda1", "server:/export", "tmpfs", ...
    std::string SuperOptions;
};

// The lines of a mountinfo text; malformed lines are skipped.
std::vector<TMountEntry> ParseMountInfo(std::string_view text);

// What the system knows about a block device.
struct TBlockDevice {
    std::string Name;       // kernel name: "sdb1", "sr0", "nvme0n1p2"
    std::string Disk;       // the whole disk: "sdb"; the device itself when no partition
    bool Removable = false; // the disk's removable mark
};

// Finds a block device by its device number; nothing when it is none.
using TBlockDeviceLookup = std::function<std::optional<TBlockDevice>(unsigned, unsigned)>;

// The lookup through sysfs: <sysRoot>/dev/block/<major>:<minor>, for a
// partition the removable mark of the disk above it.
std::optional<TBlockDevice> SysfsBlockDevice(unsigned major, unsigned minor,
                                             const std::string& sysRoot = "/sys");

struct TDrive {
    char Letter = 0; // 'C'..'Z'
    std::string MountPoint;
    std::string Source;
    std::string FsType;
    bool Removable = false;
    bool ReadOnly = false; // mounted read-only
    bool Optical = false;  // a CD/DVD drive or an ISO 9660/UDF file system
};

// The drive list of a mountinfo text. At most 24 drives (C..Z); further
// mount points get no letter and are left out.
std::vector<TDrive> DrivesFromMountInfo(std::string_view mountInfo,
                                        const TBlockDeviceLookup& lookup);

// The drive list of this process's mounts, read from /proc/self/mountinfo and
// sysfs; empty when mountinfo cannot be read.
std::vector<TDrive> MountedDrives();

// The drive with that letter (either case); nullptr when none has it.
const TDrive* DriveOfLetter(const std::vector<TDrive>& drives, char letter);

// The letter of the drive that holds an absolute path: the one with the
// longest mount point that is the path or a directory above it. The path is
// taken as written (no links resolved, "." and ".." must be gone); 0 for a
// relative path or when no drive holds it.
char DriveLetterOfPath(const std::vector<TDrive>& drives, std::string_view path);

} // namespace kardeno
