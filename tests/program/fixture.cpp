/*
 * Opens screens for the tests, captures the call trace in memory and picks results out of it, and
 * looks after a segment ring and pixel counts.
 */
#include "fixture.h"

#include <cstdlib>
#include <sstream>

#include "driver_files.h"
#include "trace.h"

void openscreen(int16_t driver, int16_t mode) {
    registerbgidriver(CGA_driver);
    registerbgidriver(EGAVGA_driver);
    initgraph(&driver, &mode, "");
    ASSERT_GE(driver, 0) << grapherrormsg(driver);
}

void opensvga(int16_t mode) {
    driver_files_use({VELMIRAN_DATA_DIR});
    int16_t driver = installuserdriver("SVGA16", nullptr);
    // The path leads nowhere, so the driver file has to come from the directory given above.
    initgraph(&driver, &mode, "/nonexistent");
    ASSERT_GE(driver, 0) << grapherrormsg(driver);
}

TraceCapture::TraceCapture() {
    stream_ = open_memstream(&buffer_, &size_);
    trace_file = stream_;
}

TraceCapture::~TraceCapture() {
    // Tracing stops before its stream closes; the buffer is freed last because fclose may still
    // write to it.
    trace_file = nullptr;
    std::fclose(stream_);
    std::free(buffer_);
}

std::vector<std::string> TraceCapture::lines() {
    // buffer_ and size_ are up to date only after a flush.
    std::fflush(stream_);
    std::vector<std::string> out;
    std::istringstream in(std::string(buffer_, size_));
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
}

std::vector<std::string> callsnamed(const std::vector<std::string>& lines,
                                    const std::string& name) {
    std::vector<std::string> out;
    for (const auto& l : lines)
        if (l.compare(0, name.size(), name) == 0) out.push_back(l);
    return out;
}

int traceresult(const std::string& line) {
    // Takes the last arrow, so one inside a quoted argument does no harm.
    size_t at = line.rfind(" -> ");
    return at == std::string::npos ? -99999 : std::atoi(line.c_str() + at + 4);
}

Ring::Ring() : head(buildring()) {}

Ring::~Ring() {
    ORBPNT p = head->next;
    while (p != head) {
        // The link is read before its node is freed.
        ORBPNT next = p->next;
        std::free(p);
        p = next;
    }
    std::free(head);
}

int pixelcount(int colour) {
    const Framebuffer* fb = graph_screen();
    int n = 0;
    for (uint8_t p : fb->pixels) n += p == colour;
    return n;
}
