// Where a settings panel goes among those open at the same time, so that each opens below
// and right of the ones before it. Each open panel holds one place: a read lock on one byte
// of the store's folder (an open file description lock), so that no extra file lies beside
// the store and a killed process lets go of its place with its files.
#pragma once

#include <string>

class PanelPlace {
public:
    PanelPlace() = default;
    PanelPlace(const PanelPlace&) = delete;
    PanelPlace& operator=(const PanelPlace&) = delete;
    // Lets go of the place.
    ~PanelPlace();

    // Takes the first free of kPlaces places by the store at `storePath`, whose folder must
    // exist, and returns its number, held until this object goes. 0 also when all are taken
    // or the folder cannot be locked: the panel then opens where the first one does.
    int Take(const std::string& storePath);

    static const int kPlaces = 16;

private:
    int fd_ = -1;
};
