#include "core/read_ahead.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

// A source of count 4x2 frames, each filled with its own number, timed 40 ms
// apart; it records which threads read it.
class NumberedSource : public FrameReader {
public:
    explicit NumberedSource(int count) : count_(count) {}

    bool read(cv::Mat& frame, double& ms) override {
        readers_.push_back(std::this_thread::get_id());
        if (next_ >= count_) {
            frame.release();
            return false;
        }
        frame.create(2, 4, CV_8UC3);  // reuses a buffer handed back
        frame.setTo(cv::Scalar::all(next_ % 256));
        ms = 40.0 * next_;
        ++next_;
        ++reads_;
        return true;
    }
    double rate() const override { return 25; }
    double frameCount() const override { return count_; }
    void release() override { released_ = true; }

    std::vector<std::thread::id> readers_;
    std::atomic<int> reads_{0};
    bool released_ = false;

private:
    const int count_;
    int next_ = 0;
};

int valueOf(const cv::Mat& frame) { return frame.at<cv::Vec3b>(1, 3)[0]; }

TEST(ReadAhead, GivesEveryFrameInOrderWithItsTimeThenTheEnd) {
    for (const size_t depth : {size_t{1}, size_t{3}, size_t{8}}) {
        SCOPED_TRACE(depth);
        NumberedSource source(20);
        ReadAhead ahead(source, depth);
        cv::Mat frame;
        double ms = -1;
        // Before start() the caller reads the source itself.
        ASSERT_TRUE(ahead.read(frame, ms));
        EXPECT_EQ(valueOf(frame), 0);
        EXPECT_EQ(source.readers_.back(), std::this_thread::get_id());
        ahead.start();
        for (int n = 1; n < 20; ++n) {
            ASSERT_TRUE(ahead.read(frame, ms)) << n;
            EXPECT_EQ(valueOf(frame), n);
            EXPECT_DOUBLE_EQ(ms, 40.0 * n);
        }
        EXPECT_FALSE(ahead.read(frame, ms));
        EXPECT_TRUE(frame.empty());
        EXPECT_FALSE(ahead.read(frame, ms));  // and stays ended
        EXPECT_NE(source.readers_.back(), std::this_thread::get_id());
    }
}

TEST(ReadAhead, NeverWritesIntoAFrameSomeoneStillHolds) {
    NumberedSource source(50);
    ReadAhead ahead(source, 2);
    ahead.start();
    cv::Mat frame;
    double ms = 0;
    std::vector<cv::Mat> kept;  // headers sharing the buffers read
    for (int n = 0; n < 50; ++n) {
        ASSERT_TRUE(ahead.read(frame, ms));
        if (n % 3 == 0) kept.push_back(frame);
    }
    for (size_t i = 0; i < kept.size(); ++i) EXPECT_EQ(valueOf(kept[i]), int(i) * 3 % 256) << i;
}

TEST(ReadAhead, StopsAtOnceWhileAheadAndReadsNoFurther) {
    NumberedSource source(1000);
    {
        ReadAhead ahead(source, 3);
        ahead.start();
        cv::Mat frame;
        double ms = 0;
        ASSERT_TRUE(ahead.read(frame, ms));
        // Wait until the thread has filled its queue and waits for room.
        while (source.reads_ < 4) std::this_thread::yield();
        ahead.stop();
        EXPECT_EQ(source.reads_, 4);
        ahead.stop();  // twice is harmless
        // The source is the caller's again, where it stood.
        ASSERT_TRUE(ahead.read(frame, ms));
        EXPECT_EQ(valueOf(frame), 4);
    }  // and the destructor after a stop
    NumberedSource other(1000);
    {
        ReadAhead ahead(other, 3);
        ahead.start();
    }  // a destructor stops a thread that was never read from
    EXPECT_LE(other.reads_, 3);
}

TEST(ReadAhead, ReleaseStopsTheThreadAndReleasesTheSource) {
    NumberedSource source(5);
    ReadAhead ahead(source, 3);
    ahead.start();
    ahead.release();
    EXPECT_TRUE(source.released_);
    EXPECT_DOUBLE_EQ(ahead.rate(), 25);
    EXPECT_DOUBLE_EQ(ahead.frameCount(), 5);
}

}  // namespace
