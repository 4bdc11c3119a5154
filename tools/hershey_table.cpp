// Turns a Hershey .jhf font into the C++ glyph table that the graphics library
// compiles in: hershey_table <font.jhf> <font_table.cpp>.
//
// A glyph is a 5-column number, a 3-column vertex count, then that many
// character pairs (each character minus 'R'): first the left and right extent,
// then the stroke points, where " R" lifts the pen. Long glyphs may wrap onto
// following lines, so line breaks inside the pairs are skipped.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int first_char = 32;  // glyphs run from ASCII 32 in file order
constexpr int glyph_count = 95; // ' ' to '~'

// Coordinates are offsets from 'R'. Since blanks and anything past '~' are refused, they run from
// '!' - 'R' = -49 to '~' - 'R' = 44.
struct Point {
    int x, y;
};
struct Segment {
    Point a, b;
};
struct Glyph {
    int left = 0, right = 0;
    std::vector<Segment> segments;
};

// Cursor shared by the read functions. It keeps a reference, so the font text must outlive it.
struct Reader {
    const std::string& text;
    size_t pos = 0;
    int line = 1;
    std::string error;

    explicit Reader(const std::string& font_text) : text(font_text) {}
    bool at_end() const { return pos >= text.size(); }
    // Reads text[pos] unchecked, so callers rule out at_end() first.
    bool at_line_break() const { return text[pos] == '\n' || text[pos] == '\r'; }
    // "\r\n" counts as one break, which keeps the line numbers in messages right.
    void skip_line_break() {
        if (text[pos] == '\r' && pos + 1 < text.size() && text[pos + 1] == '\n') pos++;
        pos++;
        line++;
    }
    bool fail(const std::string& message) {
        error = "line " + std::to_string(line) + ": " + message;
        return false;
    }
};

// A number right-aligned in a fixed-width field, as the header columns are.
bool read_field(Reader& r, int width, const char* what, int& value) {
    std::string field;
    for (int i = 0; i < width; i++) {
        if (r.at_end() || r.at_line_break())
            return r.fail(std::string("line ends inside the ") + what);
        field += r.text[r.pos++];
    }
    // Only leading blanks are allowed: "  8" gives 8, while "8  ", "-8" and an all-blank field are
    // refused. With at most five digits left, std::stoi cannot overflow.
    size_t digits = field.find_first_not_of(' ');
    if (digits == std::string::npos ||
        field.find_first_not_of("0123456789", digits) != std::string::npos)
        return r.fail(std::string("the ") + what + " \"" + field + "\" is not a number");
    value = std::stoi(field.substr(digits));
    return true;
}

// One coordinate pair; a line break may fall anywhere in the glyph's data.
bool read_pair(Reader& r, char& a, char& b) {
    char* out[2] = {&a, &b};
    for (char* c : out) {
        while (!r.at_end() && r.at_line_break()) r.skip_line_break();
        if (r.at_end()) return r.fail("file ends before the glyph's vertex count is reached");
        *c = r.text[r.pos++];
        // Bytes above 127 fail one of the two tests whether char is signed or not.
        if (*c < ' ' || *c > '~') return r.fail("a coordinate is not a printable character");
    }
    return true;
}

// Leaves the cursor on the line break or file end after the glyph; read_font skips the break. The
// glyph number is checked for form but not used.
bool read_glyph(Reader& r, Glyph& glyph) {
    int number = 0, count = 0;
    if (!read_field(r, 5, "glyph number", number) || !read_field(r, 3, "vertex count", count))
        return false;
    if (count < 1) return r.fail("the vertex count must include the left/right pair");
    char a, b;
    if (!read_pair(r, a, b)) return false;
    if (a == ' ' || b == ' ') return r.fail("the left/right extent holds a blank");
    glyph.left = a - 'R';
    glyph.right = b - 'R';
    if (glyph.left > glyph.right) return r.fail("the left extent lies right of the right one");

    std::vector<Point> stroke;
    // Joins n points into n - 1 segments. A lone point becomes a zero-length segment so that dots
    // survive, and an empty stroke adds nothing, so repeated pen-ups do no harm.
    auto end_stroke = [&]() {
        if (stroke.size() == 1) glyph.segments.push_back({stroke[0], stroke[0]});
        for (size_t i = 1; i < stroke.size(); i++)
            glyph.segments.push_back({stroke[i - 1], stroke[i]});
        stroke.clear();
    };
    // Starts at 1 because the count includes the extent pair. With count 5, "MWRFRT RRY" gives
    // extents -5 and 5, a segment from (0,-12) to (0,2), and a dot at (0,7).
    for (int i = 1; i < count; i++) {
        if (!read_pair(r, a, b)) return false;
        if (a == ' ' && b == 'R') {
            end_stroke();
        } else if (a == ' ' || b == ' ') {
            return r.fail("a coordinate is blank outside a pen-up \" R\"");
        } else {
            stroke.push_back({a - 'R', b - 'R'});
        }
    }
    // The last stroke has no pen-up after it, so it is closed here.
    end_stroke();

    // Catches a vertex count that is too small, which would otherwise have the leftover pairs read
    // as the next glyph's header.
    if (!r.at_end() && !r.at_line_break())
        return r.fail("the line goes on past the glyph's vertex count");
    return true;
}

bool read_font(const std::string& text, std::vector<Glyph>& glyphs, std::string& error) {
    Reader r(text);
    while (!r.at_end()) {
        if (r.at_line_break()) {
            r.skip_line_break();
            continue;
        }
        Glyph glyph;
        // Taken before reading, since a wrapped glyph moves r.line on; the message then gives both
        // the glyph's start and the failing line.
        const int start_line = r.line;
        if (!read_glyph(r, glyph)) {
            error = "glyph " + std::to_string(glyphs.size() + 1) + ", which starts on line " +
                    std::to_string(start_line) + ": " + r.error;
            return false;
        }
        glyphs.push_back(glyph);
    }
    if (glyphs.size() < glyph_count) {
        error = "holds " + std::to_string(glyphs.size()) + " glyphs, " +
                std::to_string(glyph_count) + " are needed (ASCII 32 to 126)";
        return false;
    }
    // Glyphs past '~' are dropped, though they had to parse too.
    glyphs.resize(glyph_count);
    return true;
}

// The closing quote also matters for code 92: a backslash ending the line would splice the next
// table row into the comment.
std::string char_comment(int code) {
    std::string s = "// ";
    s += std::to_string(code);
    s += " '";
    s += static_cast<char>(code);
    s += "'";
    return s;
}

// The font's full vertical extent over all strokes; false when nothing is drawn.
bool vertical_extent(const std::vector<Glyph>& glyphs, int& top, int& bottom) {
    bool any_point = false;
    for (const Glyph& g : glyphs)
        for (const Segment& s : g.segments)
            for (const Point& p : {s.a, s.b}) {
                // The first point sets both bounds, whatever the caller passed in. Smaller y
                // counts as higher.
                if (!any_point || p.y < top) top = p.y;
                if (!any_point || p.y > bottom) bottom = p.y;
                any_point = true;
            }
    return any_point;
}

std::string table_source(const std::vector<Glyph>& glyphs, int top, int bottom,
                         const std::string& font_name) {
    std::ostringstream out;
    out << "// Generated by hershey_table from " << font_name << "; edits are overwritten.\n"
        << "#include \"font.h\"\n\n"
        << "const int font_top = " << top << ";\n"
        << "const int font_bottom = " << bottom << ";\n\n"
        << "const FontGlyph font_glyphs[font_glyph_count] = {\n";
    // Running index into font_segments: glyphs with 0, 2 and 3 segments start at 0, 0 and 2. After
    // the loop it is the array's total size, which main keeps above zero by refusing a font
    // without strokes.
    size_t first = 0;
    for (size_t i = 0; i < glyphs.size(); i++) {
        const Glyph& g = glyphs[i];
        out << "    {" << g.left << ", " << g.right << ", " << first << ", " << g.segments.size()
            << "}, " << char_comment(first_char + static_cast<int>(i)) << "\n";
        first += g.segments.size();
    }
    out << "};\n\n"
        << "const FontSegment font_segments[" << first << "] = {\n";
    // Must go through the glyphs in the same order as the loop above, or the start indices point
    // at the wrong segments.
    for (size_t i = 0; i < glyphs.size(); i++) {
        out << "    " << char_comment(first_char + static_cast<int>(i)) << "\n";
        for (const Segment& s : glyphs[i].segments)
            out << "    {" << s.a.x << ", " << s.a.y << ", " << s.b.x << ", " << s.b.y << "},\n";
    }
    out << "};\n";
    return out.str();
}

std::string base_name(const std::string& path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: hershey_table <font.jhf> <font_table.cpp>\n";
        return 2;
    }
    const std::string in_path = argv[1], out_path = argv[2];
    std::ifstream in(in_path, std::ios::binary);
    if (!in) {
        std::cerr << "hershey_table: cannot open " << in_path << "\n";
        return 1;
    }
    std::ostringstream text;
    // An empty file leaves the text empty, and read_font then reports 0 glyphs.
    text << in.rdbuf();

    std::vector<Glyph> glyphs;
    std::string error;
    if (!read_font(text.str(), glyphs, error)) {
        std::cerr << "hershey_table: " << in_path << ": " << error << "\n";
        return 1;
    }
    int top = 0, bottom = 0;
    if (!vertical_extent(glyphs, top, bottom)) {
        std::cerr << "hershey_table: " << in_path << ": no glyph has a stroke\n";
        return 1;
    }
    // The whole table is built before the output is opened, so a bad font leaves an existing table
    // untouched.
    const std::string source = table_source(glyphs, top, bottom, base_name(in_path));

    std::ofstream out(out_path, std::ios::binary);
    out << source;
    // Closing flushes the buffer, so the test below sees late write errors as well as a failed
    // open.
    out.close();
    if (!out) {
        std::cerr << "hershey_table: cannot write " << out_path << "\n";
        // A partly written table must not stay behind to be compiled.
        std::remove(out_path.c_str());
        return 1;
    }
    return 0;
}
