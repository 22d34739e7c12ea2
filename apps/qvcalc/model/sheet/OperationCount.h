// How many worksheet operations began with no other running (each is an undo step, a session
// and a recalculation): the tests count the operations an import or a command runs.
#pragma once

int SheetOuterOperationsForTesting();
