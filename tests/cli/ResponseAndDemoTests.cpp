// `lumarin response`, `screenshot` and `demo` end to end: what they measure,
// what the pictures show, and that the demo writes all four files.

#include "CliFixture.h"
#include "Screenshot.h"

namespace
{
    struct CsvTable
    {
        std::vector<std::string> header;
        std::vector<std::vector<double>> rows;
    };

    CsvTable readCsv (const juce::File& f)
    {
        CsvTable t;
        juce::StringArray lines;
        lines.addLines (f.loadFileAsString());

        for (int i = 0; i < lines.size(); ++i)
        {
            if (lines[i].isEmpty())
                continue;

            const auto cells = juce::StringArray::fromTokens (lines[i], ",", "\"");

            if (i == 0)
            {
                for (const auto& c : cells)
                    t.header.push_back (c.unquoted().toStdString());
                continue;
            }

            std::vector<double> row;
            for (const auto& c : cells)
                row.push_back (c.getDoubleValue());
            t.rows.push_back (row);
        }

        return t;
    }
}

TEST_F (CliFixture, AMidBellAt1415HzPeaksThereAtItsGain)
{
    const auto r = run ({ "response", "--set", "MidGain=12", "--set", "MidFreq=1415", "-o", "bell.png", "--csv", "bell.csv" });
    ASSERT_EQ (r.exitCode, 0) << r.err;

    const auto csv = readCsv (file ("bell.csv"));
    ASSERT_EQ (csv.header, (std::vector<std::string> { "frequency_hz", "db", "degrees" }));
    ASSERT_GT (csv.rows.size(), 400u);

    const auto peak = std::max_element (csv.rows.begin(), csv.rows.end(), [] (auto& a, auto& b) { return a[1] < b[1]; });
    EXPECT_NEAR ((*peak)[1], 12.0, 0.05);
    EXPECT_NEAR (std::log2 ((*peak)[0] / 1415.0), 0.0, 0.025);   // within the grid's spacing

    // Flat far from the bell.
    EXPECT_NEAR (csv.rows.front()[1], 0.0, 0.1);

    // Against the flat chain (its output stage turns the phase too), a lift
    // leads below its centre, lags above it and turns nothing at it.
    ASSERT_EQ (run ({ "response", "-o", "flat.png", "--csv", "flat.csv" }).exitCode, 0);
    const auto flat = readCsv (file ("flat.csv"));
    ASSERT_EQ (flat.rows.size(), csv.rows.size());

    const auto phaseTurnAt = [&] (double hz)
    {
        size_t nearest = 0;

        for (size_t i = 0; i < csv.rows.size(); ++i)
            if (std::abs (std::log (csv.rows[i][0] / hz)) < std::abs (std::log (csv.rows[nearest][0] / hz)))
                nearest = i;

        EXPECT_EQ (csv.rows[nearest][0], flat.rows[nearest][0]);
        return std::remainder (csv.rows[nearest][2] - flat.rows[nearest][2], 360.0);
    };

    EXPECT_NEAR (phaseTurnAt (1415.0), 0.0, 3.0);
    EXPECT_GT (phaseTurnAt (1000.0), 10.0);
    EXPECT_LT (phaseTurnAt (2000.0), -10.0);

    const auto plot = juce::ImageFileFormat::loadFrom (file ("bell.png"));
    ASSERT_TRUE (plot.isValid());
    EXPECT_EQ (plot.getWidth(), 960);
    EXPECT_EQ (plot.getHeight(), 600);
    EXPECT_GT (Screenshot::distinctColours (plot), 20);
}

TEST_F (CliFixture, CompareOverlaysSettingsAndPresets)
{
    const auto r = run ({ "response", "-o", "cmp.png", "--csv", "cmp.csv", "--compare", "MidGain=-6 MidFreq=500", "Air on Top" });
    ASSERT_EQ (r.exitCode, 0) << r.err;

    const auto csv = readCsv (file ("cmp.csv"));
    ASSERT_EQ (csv.header.size(), 5u);
    EXPECT_EQ (csv.header[1], "MidGain=-6 MidFreq=500 dB");
    EXPECT_EQ (csv.header[3], "Air on Top dB");

    // The cut is at 500 Hz, the lift at the top: each column is its own setting.
    const auto at = [&] (double hz, size_t column)
    {
        const auto it = std::min_element (csv.rows.begin(), csv.rows.end(),
                                          [hz] (auto& a, auto& b) { return std::abs (a[0] - hz) < std::abs (b[0] - hz); });
        return (*it)[column];
    };

    EXPECT_NEAR (at (500.0, 1), -6.0, 0.3);
    EXPECT_NEAR (at (500.0, 3), 0.0, 0.5);
    EXPECT_GT (at (16000.0, 3), 3.0);
    EXPECT_NEAR (at (16000.0, 1), 0.0, 0.3);
}

TEST_F (CliFixture, ScreenshotShowsTheEditorEvenWithoutADisplay)
{
    // No DISPLAY (see run()): the tool starts its own virtual one.
    const auto r = run ({ "screenshot", "-o", "panel.png", "--set", "MidGain=12" });
    ASSERT_EQ (r.exitCode, 0) << r.err;

    const auto shot = juce::ImageFileFormat::loadFrom (file ("panel.png"));
    ASSERT_TRUE (shot.isValid());
    EXPECT_EQ (shot.getWidth(), 1024);
    EXPECT_EQ (shot.getHeight(), 209);
    EXPECT_GT (Screenshot::distinctColours (shot), 80);

    // The setting shows: the mid gain knob (and its value box) differ from
    // a screenshot at the defaults.
    const auto flat = run ({ "screenshot", "-o", "flat.png" });
    ASSERT_EQ (flat.exitCode, 0) << flat.err;
    const auto other = juce::ImageFileFormat::loadFrom (file ("flat.png"));
    ASSERT_TRUE (other.isValid());

    int differing = 0;
    for (int y = 0; y < 209; ++y)
        for (int x = 0; x < 1024; ++x)
            differing += shot.getPixelAt (x, y) != other.getPixelAt (x, y) ? 1 : 0;

    EXPECT_GT (differing, 100);
    EXPECT_LT (differing, 1024 * 209 / 10);   // one knob and its box, not the whole panel
    // --size scales the picture to fit, keeping its proportions.
    const auto half = run ({ "screenshot", "-o", "half.png", "--size", "512x300" });
    ASSERT_EQ (half.exitCode, 0) << half.err;
    const auto small = juce::ImageFileFormat::loadFrom (file ("half.png"));
    EXPECT_EQ (small.getWidth(), 512);
    EXPECT_EQ (small.getHeight(), 104);
}

TEST_F (CliFixture, ScreenshotAtAZoomIsThePanelDrawnAtThatSize)
{
    // 2048 x 418 is wider than the virtual screen: the picture is read in
    // pieces, which must join without a seam.
    // The zoom the user last chose in the plug-in does not size the picture.
    const auto settings = juce::File (juce::SystemStats::getEnvironmentVariable ("XDG_CONFIG_HOME", {})).getChildFile ("Lumarin/settings");
    ASSERT_TRUE (juce::File::isAbsolutePath (settings.getFullPathName()));
    ASSERT_TRUE (settings.getParentDirectory().createDirectory());
    ASSERT_TRUE (settings.replaceWithText ("zoom=1.5\n", false, false, "\n"));

    const auto r = run ({ "screenshot", "-o", "big.png", "--zoom", "2" });
    ASSERT_EQ (r.exitCode, 0) << r.err;
    const auto plain = run ({ "screenshot", "-o", "plain.png" });
    ASSERT_EQ (plain.exitCode, 0) << plain.err;
    EXPECT_EQ (settings.loadFileAsString(), "zoom=1.5\n");
    settings.deleteFile();

    const auto big = juce::ImageFileFormat::loadFrom (file ("big.png"));
    const auto small = juce::ImageFileFormat::loadFrom (file ("plain.png"));
    // The host's window may round the scaled height up by a row.
    ASSERT_EQ (big.getWidth(), 2048);
    ASSERT_NEAR (big.getHeight(), 418, 1);
    ASSERT_EQ (small.getWidth(), 1024);

    // Averaged down it is the 100 % picture (the value texts aside)...
    double difference = 0.0, sharp = 0.0, soft = 0.0;
    const auto enlarged = small.rescaled (2048, 418, juce::Graphics::highResamplingQuality);

    for (int y = 1; y < 208; ++y)
        for (int x = 1; x < 1023; ++x)
        {
            float sum = 0.0f;
            for (int d = 0; d < 4; ++d)
                sum += big.getPixelAt (2 * x + d % 2, 2 * y + d / 2).getBrightness();
            difference += std::abs (sum / 4.0f - small.getPixelAt (x, y).getBrightness());

            // ... and holds finer detail than it enlarged.
            auto step = [] (const juce::Image& i, int px, int py)
            {
                const auto d = i.getPixelAt (px, py).getBrightness() - i.getPixelAt (px + 1, py).getBrightness();
                return (double) d * (double) d;
            };
            sharp += step (big, 2 * x, 2 * y);
            soft += step (enlarged, 2 * x, 2 * y);
        }

    EXPECT_LT (difference / (207.0 * 1022.0), 0.03);
    EXPECT_GT (sharp, 1.3 * soft);
    EXPECT_NE (r.out.find ("(2048x41"), std::string::npos) << r.out;
}

TEST_F (CliFixture, DemoWritesAllFourFiles)
{
    const auto r = run ({ "demo", "-o", "out" });
    ASSERT_EQ (r.exitCode, 0) << r.err;

    for (const char* name : { "demo-in.wav", "demo-out.wav", "response.png", "editor.png" })
    {
        SCOPED_TRACE (name);
        EXPECT_NE (r.out.find (file ("out").getChildFile (name).getFullPathName().toStdString()), std::string::npos) << r.out;
    }

    double rate = 0.0;
    const auto in = readAudio ("out/demo-in.wav", &rate);
    const auto out = readAudio ("out/demo-out.wav");
    EXPECT_EQ (in.getNumChannels(), 2);
    EXPECT_GE (in.getNumSamples(), (int) (rate * 4.0));
    EXPECT_EQ (out.getNumSamples(), in.getNumSamples());
    EXPECT_NEAR (in.getMagnitude (0, in.getNumSamples()), 0.708f, 0.01f);
    EXPECT_GT (maxDifference (in, out), 0.05f);   // the preset changed the sound

    const auto plot = juce::ImageFileFormat::loadFrom (file ("out/response.png"));
    const auto editor = juce::ImageFileFormat::loadFrom (file ("out/editor.png"));
    ASSERT_TRUE (plot.isValid());
    ASSERT_TRUE (editor.isValid());
    EXPECT_EQ (editor.getWidth(), 1024);
    EXPECT_GT (Screenshot::distinctColours (editor), 80);

    // Run again: the outputs exist, so it refuses without --force.
    const auto again = run ({ "demo", "-o", "out" });
    EXPECT_EQ (again.exitCode, 2);
    EXPECT_NE (again.err.find ("--force"), std::string::npos) << again.err;
}
