// Resource ids of the component (its texts move to the suite's language bundle).
#pragma once

// The picture object's file-dialog filter of the formats it reads and writes.
#define IDS_PICTURE_FILTER 59901
