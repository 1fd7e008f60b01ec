' A client of Tessaly.Connect from outside the add-in: VBScript, late-bound through IDispatch.
' Prints one line per failed check and exits with the number of failures.
Option Explicit

Dim failures
failures = 0

Sub Check(condition, what)
  If Not condition Then
    WScript.Echo "FAIL: " & what
    failures = failures + 1
  End If
End Sub

Dim addIn
Set addIn = CreateObject("Tessaly.Connect")
Check addIn.FormDisplayed = False, "FormDisplayed starts False"
addIn.FormDisplayed = True
Check addIn.FormDisplayed = True, "FormDisplayed reads back True"
Check addIn.VBInstance Is Nothing, "VBInstance is Nothing before the connection"

' Without the IDE, Hide, Show and AddToAddInCommandBar fail with VB's "Object variable or With
' block variable not set" (91) and change nothing.
Dim caption, item, number
caption = "Orvik Code Finder"
On Error Resume Next
addIn.Hide
number = Err.Number
Err.Clear
On Error GoTo 0
Check number = 91, "Hide without the IDE fails with error 91: " & number
Check addIn.FormDisplayed = True, "a failed Hide leaves FormDisplayed as it was"
On Error Resume Next
addIn.Show
number = Err.Number
Err.Clear
Set item = addIn.AddToAddInCommandBar(caption)
Check Err.Number = 91, "AddToAddInCommandBar without the IDE fails with error 91: " & Err.Number
Err.Clear
On Error GoTo 0
Check number = 91, "Show without the IDE fails with error 91: " & number
Check IsEmpty(item), "no menu item without the IDE"
Check caption = "Orvik Code Finder", "the caption is left unchanged"

' A failing call: the object is no click source of a menu item.
On Error Resume Next
Set addIn.MenuHandler = addIn
Dim description, source
number = Err.Number
description = Err.Description
source = Err.Source
On Error GoTo 0
Check number = 13, "setting MenuHandler to a non-source fails with a type mismatch: " & number
Check description = "Type mismatch", "the error's description: " & description
Check source = "Tessaly.Connect", "the error's source: " & source
Check addIn.MenuHandler Is Nothing, "MenuHandler stays Nothing"

WScript.Echo "checks done, failures: " & failures
WScript.Quit failures
