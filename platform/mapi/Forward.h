#pragma once

// Simple MAPI has no types worth declaring ahead: its structures are plain C records.
