/*
 * Checks a web or mail address or a help topic and hands the finished URL to a single opener
 * function. ShellOpen and HelpJump both end in Open, which calls the installed opener or, if none
 * is set, starts xdg-open. The opener is shared without a lock, so it should be set before other
 * threads open anything.
 */
#include "platform/shell.h"

#include "platform/sysutils.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QUrl>

namespace kardeno {

namespace {

bool DesktopOpen(const std::string& url) {
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (opener.isEmpty()) return false;
    // True means that the process was started; what xdg-open then does with the URL is not known
    // here.
    return QProcess::startDetached(opener, {QString::fromStdString(url)});
}

TShellOpener& Opener() {
    static TShellOpener opener;
    return opener;
}

bool Open(const std::string& url) {
    const TShellOpener& opener = Opener();
    return opener ? opener(url) : DesktopOpen(url);
}

bool ValidUtf8(const std::string& s) {
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder.decode(QByteArrayView(s.data(), qsizetype(s.size())));
    // The decoder reports errors only for what it has already decoded, so the decode call must
    // come first although its text is not used.
    return !decoder.hasError();
}

} // namespace

void SetShellOpener(TShellOpener opener) {
    Opener() = std::move(opener);
}

std::string ShellOpenUrl(const std::string& text) {
    const std::string t = Trim(text);
    if (t.empty() || !ValidUtf8(t)) return {};
    for (unsigned char c : t)
        if (c <= ' ' || c == 0x7F) return {};
    const QUrl url(QString::fromStdString(t), QUrl::StrictMode);
    if (!url.isValid() || url.isRelative()) return {};
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https")) {
        if (url.host().isEmpty()) return {};
    } else if (scheme == QLatin1String("mailto")) {
        if (url.path().isEmpty() || !url.host().isEmpty()) return {};
    } else {
        return {};
    }
    return url.toString(QUrl::FullyEncoded).toStdString();
}

int ShellOpen(const std::string& text) {
    const std::string url = ShellOpenUrl(text);
    if (url.empty()) return SHELL_OPEN_REFUSED;
    return Open(url) ? SHELL_OPEN_DONE : SHELL_OPEN_NO_OPENER;
}

bool IsHelpTopic(const std::string& topic) {
    if (topic.empty() || topic.size() > 255) return false;
    for (char c : topic) {
        const bool ok =
            (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
        if (!ok) return false;
    }
    return true;
}

bool HelpJump(const std::string& helpFile, const std::string& topic) {
    if (!IsHelpTopic(topic) || helpFile.empty()) return false;
    const QFileInfo file(QString::fromStdString(helpFile));
    if (!file.isFile()) return false;
    QUrl url = QUrl::fromLocalFile(file.absoluteFilePath());
    // The topic is set as the fragment after the path is converted, so a "#" in the file name is
    // encoded as %23 and not taken for the start of the topic.
    url.setFragment(QString::fromStdString(topic));
    return Open(url.toString(QUrl::FullyEncoded).toStdString());
}

bool HelpCommand(const std::string& helpFile, uint32_t command, const std::string& topic) {
    switch (command) {
    case HELP_QUIT:
        return true;
    case HELP_KEY:
        return HelpJump(helpFile, topic);
    default:
        return false;
    }
}

} // namespace kardeno
