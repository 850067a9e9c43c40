/*
 * Checks how a measurement turns checked device items into spectrometers with their spectra, and
 * how a spectrometer passes calls on by its DeviceType. The filled lists hold the objects, while
 * Spectrometer, RawSpec and their siblings only point at the last entries, so filling and clearing
 * must move these pointers too. The dispatch tests also work through shared hooks: the acquisition
 * host, the status panel callback and the provider of the active spectrometer. These outlive a
 * single test and are therefore set back to null at its end.
 */
#include "acquisition/Measurement.h"

#include "platform/VendorLibrary.h"

#include "support/QuietAcquisitionHost.h"
#include "support/TestEnvironment.h"

#include "core/StatusFeedback.h"

#include <gtest/gtest.h>

#include <map>

using namespace ardeno;

TEST(Measurement, NoCheckedItemSelectsNothing)
{
    TMeasurement m;
    m.FillSelectedDevicesList({{"a", "b"}, {false, false}});
    EXPECT_TRUE(m.SelectedDevices.empty());
    EXPECT_TRUE(m.RawSpecList.empty());
}

TEST(Measurement, TwoCheckedDevicesGetTenRecordsAndTheCursorsOnTheLast)
{
    TMeasurement m;
    // The type is set on the spectrometer a new measurement already has; filling passes it on to
    // the created devices.
    m.Spectrometer->DeviceType = devicetype::Aseq;
    m.Spectrometer->DeviceList = {"dev A", "dev B"};
    m.Spectrometer->Parameters.x_coefficients = {1, 2, 3};
    m.UseCalibration = true;
    m.FillSelectedDevicesList({{"dev A", "dev B"}, {true, true}});
    ASSERT_EQ(m.SelectedDevices.size(), 2u);
    EXPECT_EQ(m.SelectedDevices[1]->DeviceIndex, 1);
    EXPECT_EQ(m.SelectedDevices[1]->DeviceID, "dev B");
    EXPECT_EQ(m.SelectedDevices[0]->DeviceType, devicetype::Aseq);
    EXPECT_TRUE(m.SelectedDevices[0]->Parameters.x_coefficients.empty()); // carry-over needs one item
    // Two devices with one record in each of the five lists give 5 * 2 = 10.
    std::size_t records = 0;
    for (const SpekList* l : {&m.RawSpecList, &m.LiveSpecList, &m.DarkSpecList, &m.RefSpecList, &m.BlankSpecList})
        records += l->size();
    EXPECT_EQ(records, 10u);
    EXPECT_EQ(m.RawSpec, m.RawSpecList[1].get());
    EXPECT_EQ(m.RawSpec->Typ, 63);
    EXPECT_EQ(m.RawSpec->Text1, "Raw spectrum");
    EXPECT_EQ(m.BlankSpec->Typ, 67);
    EXPECT_EQ(m.LiveSpec->Text2, "deviceindex=1");
    EXPECT_EQ(m.Spectrometer, m.SelectedDevices[1].get());

    m.ClearSelectedDevicesList();
    EXPECT_TRUE(m.SelectedDevices.empty());
    EXPECT_EQ(m.RawSpec, nullptr);
    // The list that held the current device is empty now, so the pointer must lead to a device
    // that outlives it.
    ASSERT_NE(m.Spectrometer, nullptr);
    EXPECT_EQ(m.Spectrometer->DeviceType, devicetype::Aseq); // the first device stays current
    EXPECT_EQ(m.Spectrometer->DeviceIndex, 0);
}

TEST(Measurement, OneCheckedItemCarriesTheCalibrationOver)
{
    TMeasurement m;
    m.Spectrometer->Parameters.x_coefficients = {1, 2};
    m.UseCalibration = true;
    m.FillSelectedDevicesList({{"only"}, {true}});
    EXPECT_EQ(m.SelectedDevices[0]->Parameters.x_coefficients, (std::vector<double>{1, 2}));
}

TEST(Measurement, DeviceCurveIndexFindsTheLastMatchingCurve)
{
    TMeasurement m;
    SpekList live;
    for (const char* text : {"deviceindex=0", "deviceindex=1", "deviceindex=0", "deviceindex=0 track number=12"}) {
        SpekPtr s = NewSpek();
        s->Typ = 64;
        s->Text2 = text;
        live.push_back(std::move(s));
    }
    // Entries 0 and 2 match and the later one wins. Entry 3 also begins with "deviceindex=0", but
    // its track text keeps it from matching here.
    EXPECT_EQ(m.DeviceCurveIndex(live, 64, 0), 2);
    EXPECT_EQ(m.DeviceCurveIndex(live, 65, 0), -1);
    EXPECT_EQ(m.DeviceCurveIndex(live, 64, 1, 1), 3); // multi-track: "track number=12" contains "=1"
    EXPECT_EQ(m.DeviceCurveIndex({}, 64, 0), -1);
}

// The host the dispatcher reports to and the status panels a disconnect writes, for one test.
struct RecordedPanels {
    std::map<int, std::string> panels;
    test::QuietAcquisitionHost host;
    RecordedPanels()
    {
        statusFeedback().statusPanel = [this](int panel, const std::string& text) { panels[panel] = text; };
        setAcquisitionHost(&host);
    }
    // The callback captures this and the host is a member, so both must be unhooked before the
    // object goes.
    ~RecordedPanels()
    {
        statusFeedback().statusPanel = nullptr;
        setAcquisitionHost(nullptr);
    }
};

TEST(SpectrometerDispatch, AnUnknownKindConnectsNothing)
{
    RecordedPanels recorded;
    TSpectrometer s;
    s.DeviceType = 42;
    EXPECT_FALSE(s.Connect(0));
    EXPECT_FALSE(s.Disconnect(0));
}

TEST(SpectrometerDispatch, AseqConnectsReadsAndDisconnects)
{
    RecordedPanels recorded;
    // Reading a missing map key also yields an empty string; the text put in here makes the later
    // check prove that the panel was really cleared.
    recorded.panels[1] = "device status";
    TSpectrometer s;
    s.DeviceType = devicetype::Aseq;
    s.GetDeviceList();
    ASSERT_EQ(s.DeviceList.size(), 1u);
    ASSERT_TRUE(s.Connect(0));
    EXPECT_EQ(s.DeviceID, "SIM  s/n: 7315");
    s.Connected = true;
    // Setting the exposure time reaches the driver through this provider and only while Connected
    // is true. The lambda refers to the local s, so it is removed before s ends.
    activeSpectrometerProvider() = [&] { return &s; };
    s.Parameters.setExposureTime(5);
    EXPECT_EQ(aseqDriver().AseqExposures[0], 5);
    SpekPtr spek = NewSpek();
    // A value other than the expected -1 shows that the read sets the field.
    spek->xtransformtype = 3;
    ASSERT_TRUE(s.ReadSpectrum(*spek, {}));
    EXPECT_EQ(spek->xtransformtype, -1);
    EXPECT_EQ(spek->BelichtungsZeit, 5);
    EXPECT_TRUE(s.Disconnect(0));
    EXPECT_EQ(recorded.panels[1], "") << "the device status goes with the device";
    s.Connected = false;
    s.Parameters.setExposureTime(50); // stored only
    EXPECT_EQ(s.Parameters.ExposureTime(), 50);
    EXPECT_EQ(aseqDriver().AseqExposures[0], 5);
    activeSpectrometerProvider() = nullptr;
}

TEST(SpectrometerDispatch, RunTillAbortBelongsToTheAndorCameraOnly)
{
    TSpectrometer s;
    s.DeviceType = devicetype::Aseq;
    s.setRunTillAbort(true);
    EXPECT_FALSE(s.RunTillAbort());
    // The provider exists but returns null, and the exposure time must still be stored.
    activeSpectrometerProvider() = [] { return nullptr; }; // no acquisition view
    s.Parameters.setFloatExposureTime(12.5);
    EXPECT_EQ(s.Parameters.FloatExposureTime(), 12.5);
    activeSpectrometerProvider() = nullptr;
}
