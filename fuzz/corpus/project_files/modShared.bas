Attribute VB_Name = "modShared"
Option Explicit

' Formats an amount of money for display; a negative balance shows in brackets.
Public Function FormatMoney(ByVal Amount As Currency) As String
    If Amount < 0 Then
        FormatMoney = "(" & Format$(-Amount, "0.00") & ")"
    Else
        FormatMoney = Format$(Amount, "0.00")
    End If
End Function

Public Function IsValidAmount(ByVal Amount As Currency, _
                              Optional ByVal AllowZero As Boolean = False) As Boolean
    IsValidAmount = Amount > 0 Or (AllowZero And Amount = 0)
End Function
