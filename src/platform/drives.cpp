/*
 * Turns the kernel's mount table into a short list of lettered drives. The text is parsed into
 * entries, entries hidden by a later mount are dropped, the rest are filtered down to places for
 * user files, and second views of one file system are removed. What remains is completed with
 * device facts from a lookup, sorted, and only then given letters, so a letter depends on the
 * whole list. Finding a drive by letter or by path works on the finished list and reads nothing
 * from the system.
 */
#include "platform/drives.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace kardeno {

namespace fs = std::filesystem;

namespace {

// The fields are views into the caller's text, so they last only as long as that text. A run of
// spaces counts as one separator and yields no empty field.
std::vector<std::string_view> SplitFields(std::string_view line) {
    std::vector<std::string_view> fields;
    std::size_t pos = 0;
    while (pos < line.size()) {
        while (pos < line.size() && line[pos] == ' ')
            ++pos;
        // Trailing spaces end here; otherwise an empty last field would be added.
        if (pos >= line.size()) break;
        std::size_t end = line.find(' ', pos);
        if (end == std::string_view::npos) end = line.size();
        fields.push_back(line.substr(pos, end - pos));
        pos = end;
    }
    return fields;
}

bool IsOctal(char c) {
    return c >= '0' && c <= '7';
}

// The kernel writes space, tab, newline and backslash in paths as \ooo.
std::string Unescape(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        // Three octal digits must follow the backslash. A shorter or different sequence is copied
        // as it stands.
        if (s[i] == '\\' && i + 3 < s.size() && IsOctal(s[i + 1]) && IsOctal(s[i + 2]) &&
            IsOctal(s[i + 3])) {
            // "\040" gives 0*64 + 4*8 + 0 = 32, a space. "\400" would give 256, which does not fit
            // a byte, so it stays text.
            const int v = (s[i + 1] - '0') * 64 + (s[i + 2] - '0') * 8 + (s[i + 3] - '0');
            if (v <= 0xff) {
                out.push_back(static_cast<char>(v));
                // Together with the loop's own step this passes all four characters, so a decoded
                // backslash is not read again as the start of an escape.
                i += 3;
                continue;
            }
        }
        out.push_back(s[i]);
    }
    return out;
}

// The whole string must be a number: "8x" fails because parsing stops before the end, and a value
// too large for unsigned fails through ec. After a failure value may already have been
// overwritten.
bool ParseUnsigned(std::string_view s, unsigned& value) {
    if (s.empty()) return false;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    return ec == std::errc() && end == s.data() + s.size();
}

// Compares whole items between commas, so "ro" is not found inside "errors=remount-ro".
bool HasOption(std::string_view options, std::string_view name) {
    for (std::string_view rest = options; !rest.empty();) {
        const std::size_t comma = rest.find(',');
        if (rest.substr(0, comma) == name) return true;
        if (comma == std::string_view::npos) break;
        rest.remove_prefix(comma + 1);
    }
    return false;
}

bool StartsWith(std::string_view s, std::string_view prefix) {
    return s.substr(0, prefix.size()) == prefix;
}

// dir is path itself or a directory above it.
bool IsAtOrBelow(std::string_view path, std::string_view dir) {
    // The root needs its own case: in "/home" the character after the prefix "/" is "h", which the
    // boundary test below would refuse.
    if (dir == "/") return StartsWith(path, "/");
    if (!StartsWith(path, dir)) return false;
    // The boundary keeps "/usr" from covering "/usrdata" while it still covers "/usr/lib".
    return path.size() == dir.size() || path[dir.size()] == '/';
}

// Trees that belong to the system, never to the user's files. Removable media
// mounted by the desktop live below /run/media.
bool IsSystemTree(std::string_view mountPoint) {
    // Must come before the table, whose "/run" entry would match these mounts too.
    if (IsAtOrBelow(mountPoint, "/run/media")) return false;
    static constexpr std::string_view trees[] = {"/proc", "/sys",     "/dev",     "/run",
                                                 "/boot", "/efi",     "/snap",    "/etc",
                                                 "/usr",  "/var/lib", "/var/snap"};
    for (std::string_view tree : trees)
        if (IsAtOrBelow(mountPoint, tree)) return true;
    return false;
}

bool IsNetworkFileSystem(std::string_view fsType) {
    static constexpr std::string_view types[] = {"nfs",  "nfs4",  "cifs",
                                                 "smb3", "smbfs", "fuse.sshfs"};
    return std::find(std::begin(types), std::end(types), fsType) != std::end(types);
}

bool IsDriveCandidate(const TMountEntry& e) {
    // Tested first, so the root stays whatever its type or source, even a squashfs image.
    if (e.MountPoint == "/") return true;
    if (IsSystemTree(e.MountPoint)) return false;
    if (e.FsType == "squashfs") return false; // package and live-system images
    return StartsWith(e.Source, "/dev/") || IsNetworkFileSystem(e.FsType);
}

// Another entry shows the same file system at or above e's directory, so e is
// a second view of files already listed. "/" always stays; of two other equal
// views the earlier mount stays.
bool IsDuplicateView(const std::vector<TMountEntry>& entries, std::size_t index) {
    const TMountEntry& e = entries[index];
    if (e.MountPoint == "/") return false;
    for (std::size_t j = 0; j < entries.size(); ++j) {
        const TMountEntry& o = entries[j];
        if (j == index || o.Major != e.Major || o.Minor != e.Minor) continue;
        // Two separate parts of one file system, such as "/a" and "/b", both stay, since neither
        // shows the other's files.
        if (!IsAtOrBelow(e.Root, o.Root)) continue;
        if (o.Root != e.Root) return true; // e shows a part of o
        // With equal roots the index decides, so two such views never remove each other.
        if (o.MountPoint == "/" || j < index) return true;
    }
    return false;
}

std::string ReadFirstLine(const fs::path& file) {
    std::ifstream in(file);
    std::string line;
    if (in) std::getline(in, line);
    return line;
}

// The disk directory of a block device directory: the parent of a partition.
fs::path DiskDirectory(const fs::path& deviceDir) {
    std::error_code ec;
    // deviceDir must be a resolved path; the parent of a link would not be the disk's directory.
    return fs::exists(deviceDir / "partition", ec) ? deviceDir.parent_path() : deviceDir;
}

// The disk is removable, or is a mapping (encryption, RAID) over one that is.
bool DiskRemovable(const fs::path& diskDir, int depth) {
    if (ReadFirstLine(diskDir / "removable") == "1") return true;
    // Bounds the recursion. Disks at depth 0 to 4 have their own mark read, but those at depth 4
    // are not followed further.
    if (depth >= 4) return false;
    std::error_code ec;
    // A missing "slaves" directory only sets ec, and the loop does not run.
    for (fs::directory_iterator it(diskDir / "slaves", ec), end; !ec && it != end;
         it.increment(ec)) {
        std::error_code ec2;
        // The entries are links, and they are resolved so that DiskDirectory can go from a
        // partition to its real parent.
        const fs::path slave = fs::canonical(it->path(), ec2);
        if (!ec2 && DiskRemovable(DiskDirectory(slave), depth + 1)) return true;
    }
    return false;
}

std::string DeviceNameOfSource(std::string_view source) {
    const std::size_t slash = source.rfind('/');
    return std::string(slash == std::string_view::npos ? source : source.substr(slash + 1));
}

} // namespace

std::vector<TMountEntry> ParseMountInfo(std::string_view text) {
    std::vector<TMountEntry> entries;
    while (!text.empty()) {
        const std::size_t nl = text.find('\n');
        const std::string_view line = text.substr(0, nl);
        text.remove_prefix(nl == std::string_view::npos ? text.size() : nl + 1);

        const std::vector<std::string_view> f = SplitFields(line);
        // id parent major:minor root mount-point options [optional...] - type source super
        std::size_t sep = 6;
        // The number of optional fields varies, so the separator is searched for. In "25 1 8:2 /
        // /home rw shared:1 - ext4 /dev/sda2 rw" it is field 7, the type field 8 and the source
        // field 9.
        while (sep < f.size() && f[sep] != "-")
            ++sep;
        // As sep is at least 6, passing this test also guarantees the fixed fields f[0] to f[5]
        // used below.
        if (sep + 2 >= f.size()) continue; // no separator, type or source
        const std::size_t colon = f[2].find(':');
        TMountEntry e;
        if (colon == std::string_view::npos || !ParseUnsigned(f[2].substr(0, colon), e.Major) ||
            !ParseUnsigned(f[2].substr(colon + 1), e.Minor))
            continue;
        // Decoding comes after the split; a decoded space would otherwise cut the path in two.
        e.Root = Unescape(f[3]);
        e.MountPoint = Unescape(f[4]);
        if (e.Root.empty() || e.MountPoint.empty() || e.MountPoint[0] != '/') continue;
        e.Options = std::string(f[5]);
        e.FsType = Unescape(f[sep + 1]);
        e.Source = Unescape(f[sep + 2]);
        if (sep + 3 < f.size()) e.SuperOptions = std::string(f[sep + 3]);
        entries.push_back(std::move(e));
    }
    return entries;
}

std::optional<TBlockDevice> SysfsBlockDevice(unsigned major, unsigned minor,
                                             const std::string& sysRoot) {
    std::error_code ec;
    // Resolving the link gives the device's real directory, whose last part is the kernel name and
    // whose parent, for a partition, is the disk.
    const fs::path dev = fs::canonical(fs::path(sysRoot) / "dev" / "block" /
                                           (std::to_string(major) + ":" + std::to_string(minor)),
                                       ec);
    if (ec) return std::nullopt;
    const fs::path disk = DiskDirectory(dev);
    TBlockDevice d;
    d.Name = dev.filename().string();
    d.Disk = disk.filename().string();
    d.Removable = DiskRemovable(disk, 0);
    return d;
}

std::vector<TDrive> DrivesFromMountInfo(std::string_view mountInfo,
                                        const TBlockDeviceLookup& lookup) {
    std::vector<TMountEntry> all = ParseMountInfo(mountInfo);

    // A later mount on the same directory hides the earlier one.
    std::vector<TMountEntry> visible;
    // This runs before the candidate filter, so a later mount that is no drive itself, such as a
    // tmpfs, still hides a disk mounted earlier on the same directory.
    for (std::size_t i = 0; i < all.size(); ++i) {
        bool hidden = false;
        for (std::size_t j = i + 1; j < all.size() && !hidden; ++j)
            hidden = all[j].MountPoint == all[i].MountPoint;
        if (!hidden) visible.push_back(all[i]);
    }

    std::vector<TMountEntry> candidates;
    for (const TMountEntry& e : visible)
        if (IsDriveCandidate(e)) candidates.push_back(e);

    std::vector<TDrive> drives;
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        if (IsDuplicateView(candidates, i)) continue;
        const TMountEntry& e = candidates[i];
        TDrive d;
        d.MountPoint = e.MountPoint;
        d.Source = e.Source;
        d.FsType = e.FsType;
        // Either the single mount or the file system as a whole can be read-only.
        d.ReadOnly = HasOption(e.Options, "ro") || HasOption(e.SuperOptions, "ro");
        std::string name = DeviceNameOfSource(e.Source);
        std::string disk = name;
        if (StartsWith(e.Source, "/dev/") && lookup) {
            if (std::optional<TBlockDevice> b = lookup(e.Major, e.Minor)) {
                name = b->Name;
                disk = b->Disk;
                d.Removable = b->Removable;
            }
        }
        d.Optical = e.FsType == "iso9660" || e.FsType == "udf" || StartsWith(name, "sr") ||
                    StartsWith(disk, "sr");
        drives.push_back(std::move(d));
    }

    std::stable_sort(drives.begin(), drives.end(), [](const TDrive& a, const TDrive& b) {
        if ((a.MountPoint == "/") != (b.MountPoint == "/")) return a.MountPoint == "/";
        return a.MountPoint < b.MountPoint;
    });
    // 'Z' - 'C' + 1 is 24. Cutting the list after the sort keeps "/" and the first mount points,
    // and keeps the letters below from running past 'Z'.
    constexpr std::size_t kLetters = 'Z' - 'C' + 1;
    if (drives.size() > kLetters) drives.resize(kLetters);
    for (std::size_t i = 0; i < drives.size(); ++i)
        drives[i].Letter = static_cast<char>('C' + i);
    return drives;
}

std::vector<TDrive> MountedDrives() {
    std::ifstream in("/proc/self/mountinfo");
    if (!in) return {};
    std::ostringstream text;
    text << in.rdbuf();
    // The lambda lets sysRoot take its default, which the two-argument lookup type could not
    // supply.
    return DrivesFromMountInfo(
        text.str(), [](unsigned major, unsigned minor) { return SysfsBlockDevice(major, minor); });
}

// The result points into drives and is valid only while that vector is unchanged.
const TDrive* DriveOfLetter(const std::vector<TDrive>& drives, char letter) {
    if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
    for (const TDrive& d : drives)
        if (d.Letter == letter) return &d;
    return nullptr;
}

char DriveLetterOfPath(const std::vector<TDrive>& drives, std::string_view path) {
    if (!StartsWith(path, "/")) return 0;
    const TDrive* best = nullptr;
    // For "/home/a" both "/" and "/home" match, and the longer mount point wins whatever the order
    // of the list.
    for (const TDrive& d : drives)
        if (IsAtOrBelow(path, d.MountPoint) &&
            (best == nullptr || d.MountPoint.size() > best->MountPoint.size()))
            best = &d;
    return best ? best->Letter : 0;
}

} // namespace kardeno
