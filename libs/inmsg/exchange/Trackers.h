// Trackers: per-user counters in the registry that the message exchange reports to the message
// server and resets once the server confirms the report. WFeatureTracker counts feature uses;
// MRVMCX::WMsgTracker counts what the user does with each message, with first-use times,
// custom data and the do-not-display mark. Registry failures are silent (counters read as 0).
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class WTracker {
public:
    WTracker();
    virtual ~WTracker();
    virtual void Initialize(const std::u16string& keyPath);
    virtual void Delete();
    // The tracker's request part; empty when there is nothing to report.
    virtual std::u16string BuildRequest() = 0;
    // Commits when the status equals "ok" without regard to case; always true.
    virtual bool OnResponseStatus(const std::u16string& status);
    virtual void Commit() = 0;

    const std::u16string& GetKeyPath() const { return m_keyPath; }

protected:
    std::u16string m_keyPath;
};

class WFeatureTracker : public WTracker {
public:
    ~WFeatureTracker() override;
    std::u16string BuildRequest() override;
    // Every counter under "\featureusg" back to 0; the totals stay.
    void Commit() override;
    // One use more, and one more in the totals.
    virtual void IncrementUsage(const std::u16string& featureId);
};

namespace MRVMCX {

class CMsgTrackingSource {
public:
    std::u16string name;
    std::map<std::u16string, int32_t> counts; // event type -> count
};

class CMsgTrackingInfo {
public:
    std::u16string firstTime;
    std::map<std::u16string, std::u16string> customData;
    std::vector<std::unique_ptr<CMsgTrackingSource>> sources; // registry order
};

class WMsgTracker : public WTracker {
public:
    ~WMsgTracker() override;
    // Keeps the key; an old layout (version 1) is committed away and version 2 written.
    void Initialize(const std::u16string& trackingKey) override;
    std::u16string BuildRequest() override;
    // Takes the snapshot of BuildRequest out of the registry: first-use times and custom data
    // go, reported counts are subtracted (later events stay counted).
    void Commit() override;
    virtual void TrackEvent(const std::u16string& messageId, const std::u16string& source, const std::u16string& type);
    // An empty source: any source.
    virtual bool HasEvent(const std::u16string& messageId, const std::u16string& source, const std::u16string& type);
    virtual void SetCustomData(const std::u16string& messageId, const std::u16string& name, const std::u16string& value);
    virtual void SetDoNotDisplay(const std::u16string& messageId);
    bool IsDoNotDisplay(const std::u16string& messageId);

private:
    std::u16string TrackingRoot() const { return m_keyPath + u"\\msgtracking"; }
    std::u16string MessageKey(const std::u16string& id) const { return TrackingRoot() + u"\\" + id; }
    bool LoadSnapshot();

    std::map<std::u16string, std::unique_ptr<CMsgTrackingInfo>> m_snapshot;
};

} // namespace MRVMCX
