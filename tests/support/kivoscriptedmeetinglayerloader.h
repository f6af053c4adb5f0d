#pragma once
// A meeting layer loader for tests: registered while it lives in place of the program's (which
// comes back when it goes), it counts the loads asked of it and answers with what the test
// gives (it may register the meeting layer's parts itself, as the real load does).

#include "services/ikivomeetinglayerloader.h"

#include <functional>

class KivoScriptedMeetingLayerLoader : public IKivoMeetingLayerLoader
{
public:
    explicit KivoScriptedMeetingLayerLoader(std::function<bool()> load);
    ~KivoScriptedMeetingLayerLoader() override;

    bool loadMeetingLayer() override;
    int loads() const;

private:
    std::function<bool()> m_load;
    IKivoMeetingLayerLoader *m_previous = nullptr;
    int m_loads = 0;
};
