// The texts a page drew on a recording canvas, each with the box it covers
// (the recording canvas's fixed metrics; a text written cut to a rectangle
// covers only that rectangle), and the checks every printed page passes:
// each box inside the page's area, no two boxes over each other.
#pragma once

#include "platform/recordingcanvas.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

namespace kardeno::test {

struct TTextBox {
    std::string Text;
    int Left = 0, Top = 0, Right = 0, Bottom = 0; // right and bottom exclusive
    int X = 0, Y = 0;                             // where the text starts
};

inline std::string DescribeBox(const TTextBox& b) {
    std::ostringstream s;
    s << "\"" << b.Text << "\" (" << b.Left << "," << b.Top << ")-(" << b.Right << "," << b.Bottom
      << ")";
    return s.str();
}

// The boxes of the non-empty texts of the recorded lines, in drawing order.
inline std::vector<TTextBox> RecordedTextBoxes(const std::vector<std::string>& lines) {
    std::vector<TTextBox> boxes;
    for (const std::string& line : lines) {
        const bool out = line.rfind("TextOut(", 0) == 0;
        const bool rect = line.rfind("TextRect(", 0) == 0;
        if (!out && !rect) continue;
        const size_t open = line.find('"');
        const size_t close = line.rfind("\") font=");
        if (open == std::string::npos || close == std::string::npos || close < open) continue;
        std::string text;
        for (size_t i = open + 1; i < close; ++i) {
            if (line[i] == '\\' && i + 1 < close) ++i;
            text += line[i];
        }
        if (text.empty()) continue;
        // The font's pixel size: "name/height/styles/colour".
        const size_t fontAt = close + 8;
        const std::string font = line.substr(fontAt, line.find(" brush=", fontAt) - fontAt);
        const size_t colour = font.rfind('/');
        const size_t styles = font.rfind('/', colour - 1);
        const size_t height = font.rfind('/', styles - 1);
        const int h = std::stoi(font.substr(height + 1, styles - height - 1));
        const int px = h < 0 ? -h : h;
        int chars = 0;
        for (unsigned char c : text)
            chars += (c & 0xC0) != 0x80;
        TTextBox b;
        b.Text = text;
        std::vector<int> v;
        std::istringstream numbers(line.substr(line.find('(') + 1, open - line.find('(') - 2));
        for (std::string n; std::getline(numbers, n, ',');)
            v.push_back(std::stoi(n));
        b.X = v[v.size() - 2];
        b.Y = v[v.size() - 1];
        b.Left = b.X;
        b.Top = b.Y;
        b.Right = b.X + chars * ((px + 1) / 2);
        b.Bottom = b.Y + (px * 23 + 10) / 20;
        if (rect) {
            b.Left = std::max(b.Left, v[0]);
            b.Top = std::max(b.Top, v[1]);
            b.Right = std::min(b.Right, v[2]);
            b.Bottom = std::min(b.Bottom, v[3]);
            if (b.Right <= b.Left || b.Bottom <= b.Top) continue; // nothing shows
        }
        boxes.push_back(b);
    }
    return boxes;
}

inline std::vector<TTextBox> RecordedTextBoxes(const TRecordingCanvas& canvas) {
    return RecordedTextBoxes(canvas.Lines());
}

// Every text inside left..right x top..bottom (exclusive ends), and no two
// texts over each other.
inline void ExpectTextsInsideAndApart(const std::vector<TTextBox>& boxes, int left, int top,
                                      int right, int bottom, const std::string& what) {
    for (const TTextBox& b : boxes) {
        EXPECT_TRUE(b.Left >= left && b.Top >= top && b.Right <= right && b.Bottom <= bottom)
            << what << ": " << DescribeBox(b) << " outside (" << left << "," << top << ")-("
            << right << "," << bottom << ")";
    }
    for (size_t i = 0; i < boxes.size(); ++i)
        for (size_t j = i + 1; j < boxes.size(); ++j) {
            const TTextBox& a = boxes[i];
            const TTextBox& b = boxes[j];
            const bool over =
                a.Left < b.Right && b.Left < a.Right && a.Top < b.Bottom && b.Top < a.Bottom;
            EXPECT_FALSE(over) << what << ": " << DescribeBox(a) << " over " << DescribeBox(b);
        }
}

// What one drawing call of a recorded page covers: its kind and box (right
// and bottom exclusive, a line widened by its pen).
struct TInkBox {
    std::string Call;
    int Left = 0, Top = 0, Right = 0, Bottom = 0;
};

inline std::string DescribeInk(const TInkBox& b) {
    std::ostringstream s;
    s << b.Call << " (" << b.Left << "," << b.Top << ")-(" << b.Right << "," << b.Bottom << ")";
    return s.str();
}

// The boxes of every call that puts ink (or a fill) on the page: lines from
// the pen's position, shapes in their boxes (GDI's: right and bottom
// outside), pixels, and the texts as RecordedTextBoxes finds them.
inline std::vector<TInkBox> RecordedInkBoxes(const std::vector<std::string>& lines) {
    std::vector<TInkBox> boxes;
    int penX = 0, penY = 0;
    auto numbers = [](const std::string& line) {
        std::vector<int> v;
        const size_t start = line.find('(') + 1;
        const size_t end = line.rfind(')', line.find(' ') == std::string::npos ? std::string::npos
                                                                               : line.find(' '));
        std::string inner = line.substr(start, end - start);
        for (char& c : inner)
            if (c == '(' || c == ')') c = ',';
        std::istringstream in(inner);
        for (std::string n; std::getline(in, n, ',');)
            if (!n.empty() && (n[0] == '-' || (n[0] >= '0' && n[0] <= '9')))
                v.push_back(std::stoi(n));
        return v;
    };
    // The pen's width from " pen=colour/width/style/mode".
    auto penWidth = [](const std::string& line) {
        const size_t at = line.find(" pen=");
        if (at == std::string::npos) return 1;
        const size_t slash = line.find('/', at);
        return std::max(1, std::stoi(line.substr(slash + 1)));
    };
    for (const std::string& line : lines) {
        const std::string call = line.substr(0, line.find('('));
        if (call == "MoveTo") {
            const std::vector<int> v = numbers(line);
            penX = v[0];
            penY = v[1];
            continue;
        }
        TInkBox b;
        b.Call = line.substr(0, 200);
        if (call == "LineTo" || call == "Polyline" || call == "Polygon") {
            std::vector<int> v = numbers(line);
            if (call == "LineTo") v.insert(v.begin(), {penX, penY});
            const int half = (penWidth(line) - 1) / 2;
            b.Left = b.Top = INT32_MAX;
            b.Right = b.Bottom = INT32_MIN;
            for (size_t i = 0; i + 1 < v.size(); i += 2) {
                b.Left = std::min(b.Left, v[i] - half);
                b.Right = std::max(b.Right, v[i] + half + 1);
                b.Top = std::min(b.Top, v[i + 1] - half);
                b.Bottom = std::max(b.Bottom, v[i + 1] + half + 1);
            }
            if (call == "LineTo") {
                penX = v[2];
                penY = v[3];
            }
        } else if (call == "Rectangle" || call == "FillRect" || call == "FrameRect" ||
                   call == "RoundRect" || call == "Ellipse" || call == "Arc" || call == "Pie" ||
                   call == "Chord") {
            const std::vector<int> v = numbers(line);
            b.Left = std::min(v[0], v[2]);
            b.Right = std::max(v[0], v[2]);
            b.Top = std::min(v[1], v[3]);
            b.Bottom = std::max(v[1], v[3]);
            if (b.Right == b.Left || b.Bottom == b.Top) continue;
        } else if (call == "SetPixels") {
            const std::vector<int> v = numbers(line);
            b.Left = v[0];
            b.Top = v[1];
            b.Right = v[0] + 1;
            b.Bottom = v[1] + 1;
        } else {
            continue; // texts below; clip and copy calls put no ink here
        }
        boxes.push_back(b);
    }
    for (const TTextBox& t : RecordedTextBoxes(lines))
        boxes.push_back({"text \"" + t.Text + "\"", t.Left, t.Top, t.Right, t.Bottom});
    return boxes;
}

// Every box inside left..right x top..bottom (exclusive ends).
inline void ExpectInkInside(const std::vector<TInkBox>& boxes, int left, int top, int right,
                            int bottom, const std::string& what) {
    int outside = 0;
    for (const TInkBox& b : boxes)
        if (!(b.Left >= left && b.Top >= top && b.Right <= right && b.Bottom <= bottom) &&
            ++outside <= 5)
            ADD_FAILURE() << what << ": " << DescribeInk(b) << " outside (" << left << "," << top
                          << ")-(" << right << "," << bottom << ")";
    EXPECT_EQ(outside, 0) << what;
}

} // namespace kardeno::test
