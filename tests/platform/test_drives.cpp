/*
 * Checks how text in the format of /proc/self/mountinfo becomes a list of lettered drives, and how
 * drives are then found by letter or path. DrivesFromMountInfo takes the text and a block device
 * lookup as arguments, so FakeSysfs stands in for the machine and the results are fixed. The real
 * lookup, SysfsBlockDevice, runs on a small device tree that SysfsTree builds in the temporary
 * directory. Only the last test reads the mounts of the running system.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <unistd.h>

#include "platform/drives.h"

using namespace kardeno;
namespace fs = std::filesystem;

namespace {

// Block devices of the fixtures by major:minor.
std::optional<TBlockDevice> FakeSysfs(unsigned major, unsigned minor) {
    // Each value is the device's own name, the disk it belongs to and the removable mark. A pair
    // that is not listed, such as 11:1, counts as unknown to sysfs; one fixture depends on that.
    static const std::map<std::pair<unsigned, unsigned>, TBlockDevice> devices = {
        {{8, 2}, {"sda2", "sda", false}},    {{8, 3}, {"sda3", "sda", false}},
        {{8, 17}, {"sdb1", "sdb", true}},    {{8, 18}, {"sdb2", "sdb", true}},
        {{11, 0}, {"sr0", "sr0", true}},     {{7, 0}, {"loop0", "loop0", false}},
        {{7, 1}, {"loop1", "loop1", false}}, {{254, 1}, {"vda1", "vda", false}},
    };
    auto it = devices.find({major, minor});
    if (it == devices.end()) return std::nullopt;
    return it->second;
}

struct Expected {
    char letter;
    const char* mountPoint;
    bool removable;
    bool readOnly;
    bool optical;
};

struct Fixture {
    const char* what;
    const char* mountInfo;
    std::vector<Expected> drives;
};

// Three tests share this table, so a changed line can shift the letters they expect. In the text
// "\\040" is a backslash and three octal digits, the way the kernel writes a space in a path. The
// bind at /srv/data shows /anna/data of 8:3, which /home already shows whole, so it gets no
// letter.
const char* const kDesktop =
    "22 21 0:20 / /proc rw,nosuid shared:12 - proc proc rw\n"
    "21 1 8:2 / / rw,relatime shared:1 - ext4 /dev/sda2 rw,errors=remount-ro\n"
    "23 21 0:21 / /sys rw shared:2 - sysfs sysfs rw\n"
    "24 21 0:5 / /dev rw shared:3 - devtmpfs udev rw,size=8000k\n"
    "25 24 0:22 / /dev/shm rw shared:4 - tmpfs tmpfs rw\n"
    "26 21 0:23 / /run rw shared:5 - tmpfs tmpfs rw\n"
    "40 23 0:35 / /sys/fs/cgroup rw shared:9 - cgroup2 cgroup2 rw\n"
    "27 21 8:1 / /boot/efi rw shared:6 - vfat /dev/sda1 rw\n"
    "28 21 8:3 / /home rw shared:7 - ext4 /dev/sda3 rw\n"
    "29 21 7:0 / /snap/core/16202 ro shared:8 - squashfs /dev/loop0 ro\n"
    "30 26 8:17 / /run/media/anna/USB\\040STICK rw,nosuid shared:9 - vfat /dev/sdb1 rw\n"
    "31 26 11:0 / /run/media/anna/CDROM ro,nosuid shared:10 - iso9660 /dev/sr0 ro\n"
    "41 26 0:50 / /run/user/1000/gvfs rw - fuse.gvfsd-fuse gvfsd-fuse rw\n"
    "32 21 0:40 / /mnt/nas rw shared:11 - nfs4 server:/export ro,vers=4.2\n"
    "33 21 8:3 /anna/data /srv/data rw shared:12 - ext4 /dev/sda3 rw\n"
    "34 21 8:18 / /media/backup ro,relatime shared:13 - ext4 /dev/sdb2 rw\n"
    "35 21 0:45 / /media/remote rw - fuse.sshfs user@host: rw\n"
    "36 21 7:1 / /media/image rw - udf /dev/loop1 rw\n"
    "37 21 0:46 / /tmp rw - tmpfs tmpfs rw\n";

// The root directory gets C and the other mounts follow by mount point; without a root the first
// mount gets C. A view that lies inside another view of the same device is dropped: /data/sub
// shows /home/u/work/sub, which is part of /work. The subvolumes /@ and /@home do not contain each
// other, so both stay. Of two equal views the root directory wins, else the one mounted first, as
// with /mnt/b before /mnt/a. The root stays even when another mount shows more of its disk.
const Fixture kFixtures[] = {
    {"desktop: system trees, images and pseudo file systems left out",
     kDesktop,
     {
         {'C', "/", false, false, false},
         {'D', "/home", false, false, false},
         {'E', "/media/backup", true, true, false}, // read-only by the mount's options
         {'F', "/media/image", false, false, true}, // optical by its file system
         {'G', "/media/remote", false, false, false},
         {'H', "/mnt/nas", false, true, false}, // read-only by the file system's options
         {'I', "/run/media/anna/CDROM", true, true, true},
         {'J', "/run/media/anna/USB STICK", true, false, false},
     }},
    {"container: overlay root, file and subtree binds of one disk",
     "100 90 0:50 / / rw,relatime - overlay overlay rw,lowerdir=/l,upperdir=/u,workdir=/w\n"
     "101 100 0:51 / /proc rw - proc proc rw\n"
     "102 100 254:1 /docker/containers/abc/hosts /etc/hosts rw - ext4 /dev/vda1 rw\n"
     "103 100 254:1 /home/u/work /work rw - ext4 /dev/vda1 rw\n"
     "104 100 254:1 /home/u/work/sub /data/sub ro - ext4 /dev/vda1 rw\n",
     {
         {'C', "/", false, false, false},
         {'D', "/work", false, false, false},
     }},
    {"btrfs subvolumes are separate drives, a second view of one is not",
     "1 0 0:30 /@ / rw - btrfs /dev/nvme0n1p2 rw,subvol=/@\n"
     "2 1 0:30 /@home /home rw - btrfs /dev/nvme0n1p2 rw,subvol=/@home\n"
     "3 1 0:30 /@ /mnt/rootview rw - btrfs /dev/nvme0n1p2 rw,subvol=/@\n",
     {
         {'C', "/", false, false, false},
         {'D', "/home", false, false, false},
     }},
    {"an equal view of the root file system mounted before it",
     "1 0 8:2 / /mnt/disk rw - ext4 /dev/sda2 rw\n"
     "2 0 8:2 / / rw - ext4 /dev/sda2 rw\n"
     "3 0 8:17 / /mnt/b rw - vfat /dev/sdb1 rw\n"
     "4 0 8:17 / /mnt/a rw - vfat /dev/sdb1 rw\n",
     {
         {'C', "/", false, false, false},
         {'D', "/mnt/b", true, false, false}, // the earlier of two equal views
     }},
    {"a root that shows a part of another listed file system stays",
     "1 0 8:2 /srv/root / rw - ext4 /dev/sda2 rw\n"
     "2 1 8:2 / /mnt/host rw - ext4 /dev/sda2 rw\n",
     {
         {'C', "/", false, false, false},
         {'D', "/mnt/host", false, false, false},
     }},
    {"a later mount on the same directory hides the earlier one",
     "1 0 8:2 / / rw - ext4 /dev/sda2 rw\n"
     "2 1 8:17 / /mnt/usb rw - vfat /dev/sdb1 rw\n"
     "3 1 11:0 / /mnt/usb ro - iso9660 /dev/sr0 ro\n",
     {
         {'C', "/", false, false, false},
         {'D', "/mnt/usb", true, true, true},
     }},
    {"no root among the mounts",
     "2 1 8:17 / /mnt/usb rw - vfat /dev/sdb1 rw\n",
     {
         {'C', "/mnt/usb", true, false, false},
     }},
    {"an optical drive named by the device when sysfs does not know it",
     "1 0 8:2 / / rw - ext4 /dev/sda2 rw\n"
     "2 1 11:1 / /media/cd ro - auto /dev/sr1 ro\n",
     {
         {'C', "/", false, false, false},
         {'D', "/media/cd", false, true, true},
     }},
    {"empty text", "", {}},
};

void ExpectDrives(const std::vector<TDrive>& actual, const std::vector<Expected>& expected,
                  const char* what) {
    // Stops before the loop could index past the end of expected. It leaves this helper only, so
    // the remaining fixtures still run.
    ASSERT_EQ(actual.size(), expected.size()) << what;
    for (std::size_t i = 0; i < actual.size(); ++i) {
        const TDrive& a = actual[i];
        const Expected& e = expected[i];
        EXPECT_EQ(a.Letter, e.letter) << what << ": " << e.mountPoint;
        EXPECT_EQ(a.MountPoint, e.mountPoint) << what;
        EXPECT_EQ(a.Removable, e.removable) << what << ": " << e.mountPoint;
        EXPECT_EQ(a.ReadOnly, e.readOnly) << what << ": " << e.mountPoint;
        EXPECT_EQ(a.Optical, e.optical) << what << ": " << e.mountPoint;
    }
}

} // namespace

TEST(Drives, DrivesFromMountInfo) {
    for (const Fixture& f : kFixtures)
        ExpectDrives(DrivesFromMountInfo(f.mountInfo, FakeSysfs), f.drives, f.what);
}

TEST(Drives, DrivesKeepSourceAndFileSystem) {
    const std::vector<TDrive> drives = DrivesFromMountInfo(kDesktop, FakeSysfs);
    ASSERT_GE(drives.size(), 2u);
    // The second drive is D, /home. Source and type come straight from its line in the table.
    EXPECT_EQ(drives[1].Source, "/dev/sda3");
    EXPECT_EQ(drives[1].FsType, "ext4");
}

TEST(Drives, LettersEndAtZ) {
    std::string text = "1 0 8:2 / / rw - ext4 /dev/sda2 rw\n";
    // Thirty mounts and the root compete for the 24 letters from C to Z. C goes to the root, which
    // leaves 23 for d00 to d22. The minor numbers differ so that no mount is dropped as a second
    // view, and the two digits of %02d make the order by name the same as the order by number.
    for (int i = 0; i < 30; ++i) {
        char line[96];
        std::snprintf(line, sizeof line, "%d 1 8:%d / /mnt/d%02d rw - ext4 /dev/sdx%d rw\n", i + 2,
                      100 + i, i, i);
        text += line;
    }
    const std::vector<TDrive> drives = DrivesFromMountInfo(text, FakeSysfs);
    ASSERT_EQ(drives.size(), 24u);
    EXPECT_EQ(drives.back().Letter, 'Z');
    EXPECT_EQ(drives.back().MountPoint, "/mnt/d22");
}

TEST(Drives, ParseMountInfoFields) {
    const std::vector<TMountEntry> e = ParseMountInfo(
        "36 35 98:0 /mnt1 /mnt/a\\040b\\134c\\011d rw,noatime master:1 shared:2 - ext3 "
        "/dev/my\\040disk rw,errors=continue\n"
        "37 35 8:1 / /x rw - ext4 /dev/sda1\n" // no super options
        "garbage\n"
        "38 35 8:1 / /y rw ext4 /dev/sda1 rw\n"         // no separator
        "39 35 8x1 / /z rw - ext4 /dev/sda1 rw\n"       // bad device number
        "40 35 8:1 / relative rw - ext4 /dev/sda1 rw\n" // not absolute
        "41 35 8:1 / /w rw -\n"                         // no type or source
        "42 35 8:1 / /v\\0 rw - ext4 /dev/sda1 rw"      // cut escape, no final newline
    );
    // Of eight lines three are accepted: the first, the one without super options and the last. A
    // line that cannot be read is skipped and does not end the parsing.
    ASSERT_EQ(e.size(), 3u);
    EXPECT_EQ(e[0].Major, 98u);
    EXPECT_EQ(e[0].Minor, 0u);
    EXPECT_EQ(e[0].Root, "/mnt1");
    // The escapes are octal character codes: \040 is a space, \134 a backslash, \011 a tab. The
    // optional fields "master:1 shared:2" before the separator are passed over and do not move the
    // file system type.
    EXPECT_EQ(e[0].MountPoint, "/mnt/a b\\c\td");
    EXPECT_EQ(e[0].Options, "rw,noatime");
    EXPECT_EQ(e[0].FsType, "ext3");
    EXPECT_EQ(e[0].Source, "/dev/my disk");
    EXPECT_EQ(e[0].SuperOptions, "rw,errors=continue");
    EXPECT_EQ(e[1].MountPoint, "/x");
    EXPECT_EQ(e[1].SuperOptions, "");
    // An escape needs three octal digits, so the cut one is kept as it stands.
    EXPECT_EQ(e[2].MountPoint, "/v\\0");
}

TEST(Drives, LookupsByLetterAndPath) {
    const std::vector<TDrive> drives = DrivesFromMountInfo(kDesktop, FakeSysfs);
    // The deepest mount point that covers the path in whole components decides, so /homeless falls
    // to the root and not to /home. /run/media/anna lies above two drives but on neither, which
    // gives C. A path that does not start at the root has no drive and gives 0.
    struct PathCase {
        const char* path;
        char letter;
    } const paths[] = {
        {"/home/anna/x.dat", 'D'},
        {"/home", 'D'},
        {"/home/", 'D'},
        {"/homeless/x.dat", 'C'}, // a name that only starts like a mount point
        {"/", 'C'},
        {"/boot/efi/x", 'C'}, // not a drive of its own
        {"/run/media/anna/USB STICK/a/b.dat", 'J'},
        {"/run/media/anna", 'C'},
        {"relative/x.dat", 0},
        {"", 0},
    };
    for (const PathCase& c : paths)
        EXPECT_EQ(DriveLetterOfPath(drives, c.path), c.letter) << c.path;
    EXPECT_EQ(DriveLetterOfPath({}, "/x"), 0);

    // The letter is looked up without regard to case. The table yields C to J, so K is one past
    // the last drive, while A and '@' lie before the first letter; each of them gives null.
    ASSERT_NE(DriveOfLetter(drives, 'd'), nullptr);
    EXPECT_EQ(DriveOfLetter(drives, 'd')->MountPoint, "/home");
    EXPECT_EQ(DriveOfLetter(drives, 'I')->MountPoint, "/run/media/anna/CDROM");
    EXPECT_EQ(DriveOfLetter(drives, 'K'), nullptr);
    EXPECT_EQ(DriveOfLetter(drives, 'A'), nullptr);
    EXPECT_EQ(DriveOfLetter(drives, '@'), nullptr);
}

namespace {

class SysfsTree : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps parallel runs apart, and remove_all clears what an earlier run with
        // the same id may have left behind.
        root_ = fs::temp_directory_path() / ("kardeno-sysfs-" + std::to_string(::getpid()));
        fs::remove_all(root_);
        Write("devices/usb/block/sdb/removable", "1\n");
        Write("devices/usb/block/sdb/sdb1/partition", "1\n");
        Write("devices/ata/block/sda/removable", "0\n");
        Write("devices/ata/block/sda/sda2/partition", "2\n");
        Write("devices/ata/block/sr0/removable", "1\n");
        Write("devices/virtual/block/dm-0/removable", "0\n");
        Write("devices/virtual/block/dm-1/removable", "0\n");
        fs::create_directories(root_ / "devices/virtual/block/dm-0/slaves");
        // The target is relative to the directory that holds the link: four steps up from
        // dm-0/slaves lead to devices, and from there down to the partition sdb1. dm-0 thus sits
        // on a removable disk and dm-1 on a fixed one.
        fs::create_directory_symlink("../../../../usb/block/sdb/sdb1",
                                     root_ / "devices/virtual/block/dm-0/slaves/sdb1");
        fs::create_directories(root_ / "devices/virtual/block/dm-1/slaves");
        fs::create_directory_symlink("../../../../ata/block/sda/sda2",
                                     root_ / "devices/virtual/block/dm-1/slaves/sda2");
        fs::create_directories(root_ / "dev/block");
        Link("8:17", "devices/usb/block/sdb/sdb1");
        Link("8:2", "devices/ata/block/sda/sda2");
        Link("11:0", "devices/ata/block/sr0");
        Link("253:0", "devices/virtual/block/dm-0");
        Link("253:1", "devices/virtual/block/dm-1");
    }
    void TearDown() override { fs::remove_all(root_); }

    void Write(const std::string& rel, const std::string& text) {
        fs::create_directories((root_ / rel).parent_path());
        std::ofstream(root_ / rel) << text;
    }
    void Link(const std::string& name, const std::string& target) {
        // Two steps up from dev/block is the root of the tree, so targets are given from there.
        // dev/block has to exist before the first link is made.
        fs::create_directory_symlink("../../" + target, root_ / "dev/block" / name);
    }

    fs::path root_;
};

} // namespace

TEST_F(SysfsTree, SysfsBlockDevice) {
    struct Case {
        unsigned major, minor;
        const char* name;
        const char* disk;
        bool removable;
    } const cases[] = {
        {8, 17, "sdb1", "sdb", true},    // a partition takes its disk's mark
        {8, 2, "sda2", "sda", false},    //
        {11, 0, "sr0", "sr0", true},     // a whole disk
        {253, 0, "dm-0", "dm-0", true},  // an encrypted removable partition
        {253, 1, "dm-1", "dm-1", false}, // mapped onto a fixed disk
    };
    for (const Case& c : cases) {
        // sdb1 has a "partition" file, so the directory above it, sdb, is the disk and holds the
        // mark. sr0 has none and is its own disk. dm-0 says 0 for itself, yet true is expected:
        // the mark has to be followed through slaves to sdb, while name and disk remain dm-0.
        const std::optional<TBlockDevice> d = SysfsBlockDevice(c.major, c.minor, root_.string());
        ASSERT_TRUE(d.has_value()) << c.name;
        EXPECT_EQ(d->Name, c.name);
        EXPECT_EQ(d->Disk, c.disk) << c.name;
        EXPECT_EQ(d->Removable, c.removable) << c.name;
    }
    // An unknown number and a missing tree both give an empty result, not an exception.
    EXPECT_FALSE(SysfsBlockDevice(9, 9, root_.string()).has_value());
    EXPECT_FALSE(SysfsBlockDevice(8, 17, (root_ / "missing").string()).has_value());
}

TEST(Drives, MountedDrivesOfThisSystem) {
    // What is mounted here is unknown and may be nothing, in which case the loop checks nothing.
    // What holds on any machine is that the letters run from C without gaps and that mount points
    // are absolute.
    const std::vector<TDrive> drives = MountedDrives();
    for (std::size_t i = 0; i < drives.size(); ++i) {
        EXPECT_EQ(drives[i].Letter, static_cast<char>('C' + i));
        EXPECT_EQ(drives[i].MountPoint.substr(0, 1), "/");
    }
}
