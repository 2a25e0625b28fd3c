/*
 * Looks up a row's tank quantisation level and trim by linear search of kTankQ and kProgTrims;
 * -300 dB or nullptr means the row has none.
 */
#include "ProgramTables.h"
#include "RowVoicing.h"

float tankQDbForRow (int row)
{
    for (const TankQEntry& entry : kTankQ)
        if (entry.row == row)
            return entry.db;
    return -300.0f;
}

const ProgramTrim* findProgTrim (int row)
{
    for (const ProgramTrim& trim : kProgTrims)
        if (trim.row == row)
            return &trim;
    return nullptr;
}

bool twinLinearInterpolationForRow (int row)
{
    const ProgramTrim* trim = findProgTrim (row);
    // A row without a trim gives false, and a trim asks for linear interpolation only when its
    // flag is above 0.5.
    return trim != nullptr && trim->twinLinearInterpolation > 0.5f;
}
